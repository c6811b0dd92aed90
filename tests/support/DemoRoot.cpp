/*
 * Builds a demo installation on first use and lets a test start the application environment on it.
 * DemoRoot::instance makes the files and works out their paths, and DemoStartup::Run then points
 * MBRENDO_ROOT there before it runs the two environment phases. The environment variable and the
 * shared settings belong to the whole process, so both are saved first and put back afterwards.
 */
#include "DemoRoot.h"

#include "TestDatabase.h"
#include "TestServer.h"
#include "data/DbErrorLog.h"
#include "demo/DemoInstallation.h"
#include "shell/AppEnvironment.h"
#include "util/IniFile.h"

#include <QString>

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
    // Client/server test programs have their installation made through the test server.
    if (const char* server = std::getenv("RENDO_DEMO_SERVER"); server && *server) {
        // An empty RENDO_DEMO_SERVER counts as unset, and the server options then keep their
        // defaults.
        options.server = server;
        options.udrSettings = TestServer::udrSettings();
    }
    DemoInstallation installation(options);
    installation.prepare();
    installation.build();
    const IniFile appInfo(std::string(RENDO_DEMO_DIR) + "/AppInfo.ini");
    // These paths must follow the layout the builder writes. With HomeDir X and AppName Y they are
    // ProgramData/X/Y.ini and ProgramData/X/data under the root.
    const std::string appData = m_root + "/ProgramData/" + appInfo.readString("Zaimu", "HomeDir", "");
    m_settingsFile = appData + "/" + appInfo.readString("Zaimu", "AppName", "") + ".ini";
    m_dataFolder = appData + "/data";
}

const DemoRoot& DemoRoot::instance()
{
    // The first call builds the installation and later calls return the same object. If the
    // constructor throws, the next call tries again.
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
        // m_had keeps a variable that was set but empty apart from one that was not set. The value
        // is copied because the setenv below may invalidate the pointer from getenv.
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

DemoStartup::DemoStartup() = default;

DemoStartup::~DemoStartup()
{
    Restore();
}

bool DemoStartup::Run()
{
    // Cleared before anything is changed, so Restore or the destructor also undoes a run that
    // fails half-way.
    m_restored = false;
    m_machine = std::make_unique<ScopedMachineRoot>(DemoRoot::instance().root());
    AppEnvironment environment(DemoRoot::instance().programPath());
    QString failure;
    // Phase B runs only after phase A succeeded. The failure text is not passed on; the caller
    // gets just false, and MBRENDO_ROOT stays changed until Restore.
    if (!environment.RunPhaseA() || !environment.RunPhaseB(failure)) {
        return false;
    }
    ResetDbErrorStateForTests();
    return true;
}

// A second call does nothing here, though m_settings restores once more when it is destroyed.
void DemoStartup::Restore()
{
    if (m_restored) {
        return;
    }
    m_restored = true;
    m_machine.reset();
    m_settings.restore();
}

} // namespace rendo
