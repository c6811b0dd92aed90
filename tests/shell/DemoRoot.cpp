#include "DemoRoot.h"

#include "TestDatabase.h"
#include "demo/DemoInstallation.h"
#include "util/IniFile.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace rendo {

namespace {

// Owns the folder; TestDatabase also gives the process its engine lock folder.
std::unique_ptr<TestDatabase> g_folder;

} // namespace

DemoRoot::DemoRoot()
{
    g_folder = std::make_unique<TestDatabase>();
    m_root = g_folder->path("root");
    DemoOptions options;
    options.root = m_root;
    options.programFolder = RENDO_DEMO_DIR;
    DemoInstallation installation(options);
    installation.prepare();
    installation.build();
    const IniFile appInfo(std::string(RENDO_DEMO_DIR) + "/AppInfo.ini");
    const std::string appData = m_root + "/ProgramData/" + appInfo.readString("Zaimu", "HomeDir", "");
    m_settingsFile = appData + "/" + appInfo.readString("Zaimu", "AppName", "") + ".ini";
    m_dataFolder = appData + "/data";
}

const DemoRoot& DemoRoot::instance()
{
    static const DemoRoot root;
    return root;
}

std::string DemoRoot::programPath() const
{
    return std::string(RENDO_DEMO_DIR) + "/mirabos-rendo";
}

ScopedMachineRoot::ScopedMachineRoot(const std::string& root)
{
    if (const char* previous = std::getenv("MBRENDO_ROOT")) {
        m_had = true;
        m_previous = previous;
    }
    ::setenv("MBRENDO_ROOT", root.c_str(), 1);
}

ScopedMachineRoot::~ScopedMachineRoot()
{
    if (m_had) {
        ::setenv("MBRENDO_ROOT", m_previous.c_str(), 1);
    } else {
        ::unsetenv("MBRENDO_ROOT");
    }
}

} // namespace rendo
