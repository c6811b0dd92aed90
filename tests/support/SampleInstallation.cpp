/*
 * Runs the demo builder as a separate process and derives from its root folder the paths,
 * environment and database access that tests need. Nothing is installed until build is called, and
 * the paths are only composed, not checked. The folder names here must match those the builder
 * creates.
 */
#include "SampleInstallation.h"

#include "data/firebird/FbStatement.h"

#include <cstdio>

namespace rendo {

SampleInstallation::SampleInstallation() : m_root(m_folder.path("root")) {}

RunResult SampleInstallation::build(const QStringList& extraArguments) const
{
    return RunProgram(RENDO_DEMO_PROGRAM,
                      QStringList{QStringLiteral("--root"), QString::fromStdString(m_root)} << extraArguments);
}

std::string SampleInstallation::dataFolder() const
{
    return m_root + "/ProgramData/QuendraZaimu/data";
}

std::string SampleInstallation::slotFolder(int slot) const
{
    // Pads the slot to four digits, so slot 5 gives DATA/0005. The buffer holds seven characters
    // and the terminator.
    char name[8];
    std::snprintf(name, sizeof name, "%04d", slot);
    return dataFolder() + "/DATA/" + name;
}

QProcessEnvironment SampleInstallation::environment(const char* password) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MBRENDO_ROOT"), QString::fromStdString(m_root));
    if (password) {
        environment.insert(QStringLiteral("MBRENDO_PASSWORD"), QString::fromUtf8(password));
    } else {
        // Removed explicitly, because the copied environment of the test process may already hold
        // a password.
        environment.remove(QStringLiteral("MBRENDO_PASSWORD"));
    }
    return environment;
}

void SampleInstallation::execute(int slot, const std::string& sql, const std::function<void(FbStatement&)>& bind) const
{
    // The path has no host prefix, unlike in ServerClientSetup::run. Values that a SELECT returns
    // are dropped.
    TestDatabase::run(slotFolder(slot) + "/vxacc.fdb", sql, TestDatabase::options(), bind);
}

} // namespace rendo
