#include "SampleInstallation.h"

#include "data/FbError.h"
#include "demo/DemoInstallation.h"

#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace rendo {

std::string DemoProgramFolder()
{
    return RENDO_DEMO_DIR;
}

std::optional<std::string> SampleInstallation()
{
    static std::unique_ptr<QTemporaryDir> folder;
    static std::optional<std::string> root;
    if (folder) {
        return root;
    }
    folder = std::make_unique<QTemporaryDir>();
    if (!folder->isValid()) {
        std::fprintf(stderr, "screenshots: no temporary folder\n");
        return root;
    }
    DemoOptions options;
    options.root = folder->filePath(QStringLiteral("root")).toStdString();
    options.programFolder = DemoProgramFolder();
    DemoInstallation installation(options);
    try {
        installation.prepare();
        const MachineRootScope scope(installation.root());
        installation.build();
        root = installation.root();
    } catch (const std::exception& error) {
        const auto* database = dynamic_cast<const EFirebirdError*>(&error);
        const QString text = database ? database->messageText() : QString::fromUtf8(error.what());
        std::fprintf(stderr, "screenshots: no sample installation: %s\n", qPrintable(text));
        installation.removeUnfinished();
    }
    return root;
}

MachineRootScope::MachineRootScope(const std::string& root)
{
    if (const char* previous = std::getenv("MBRENDO_ROOT")) {
        m_previous = previous;
    }
    ::setenv("MBRENDO_ROOT", root.c_str(), 1);
}

MachineRootScope::~MachineRootScope()
{
    if (m_previous) {
        ::setenv("MBRENDO_ROOT", m_previous->c_str(), 1);
    } else {
        ::unsetenv("MBRENDO_ROOT");
    }
}

} // namespace rendo
