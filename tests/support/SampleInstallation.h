#pragma once

#include "ProgramRunSupport.h"
#include "TestDatabase.h"

#include <QProcessEnvironment>
#include <QStringList>
#include <functional>
#include <string>

namespace rendo {

class FbStatement;

// A sample installation made as a user makes one, by running the demo builder
// (RENDO_DEMO_PROGRAM) into the folder "root" of a temporary folder, for tests that run the
// programs on it as processes. The temporary folder, with whatever a test wrote beside the root,
// goes with the object.
class SampleInstallation
{
public:
    SampleInstallation();
    SampleInstallation(const SampleInstallation&) = delete;
    SampleInstallation& operator=(const SampleInstallation&) = delete;

    // Runs the builder with --root and the extra arguments; its exit status, report and errors. What
    // a failed run made stays in the folder until the object goes.
    RunResult build(const QStringList& extraArguments = {}) const;

    const std::string& root() const { return m_root; }
    // A file beside the root, in the temporary folder.
    std::string path(const std::string& name) const { return m_folder.path(name); }
    // The folder of the system database, and a data set's folder under it ("DATA/0001").
    std::string dataFolder() const;
    std::string slotFolder(int slot) const;
    std::string systemDatabase() const { return dataFolder() + "/vxaccdef.fdb"; }

    // The environment of a run on the installation: this process's, with MBRENDO_ROOT at the root
    // and MBRENDO_PASSWORD set to the password (left out when null).
    QProcessEnvironment environment(const char* password = kAdminPassword) const;

    // Runs one statement on a data set's company database, in a transaction of its own that is
    // committed; bind sets its parameters.
    void execute(int slot, const std::string& sql, const std::function<void(FbStatement&)>& bind = {}) const;

private:
    TestDatabase m_folder;
    std::string m_root;
};

} // namespace rendo
