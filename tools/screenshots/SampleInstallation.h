#pragma once

#include "data/SharedSettings.h"
#include "shell/TAppInfoRec.h"

#include <optional>
#include <string>

namespace rendo {

// The folder of the demo program in the build tree: its AppInfo.ini and database layouts.
std::string DemoProgramFolder();

// A sample installation made by the demo builder in a temporary folder; every caller gets the
// same one. The folder stays until the program ends: the database engine may keep its lock
// folder there. Nothing when it cannot be made (the reason goes to standard error).
std::optional<std::string> SampleInstallation();

// MBRENDO_ROOT pointed at a folder while the object lives.
class MachineRootScope
{
public:
    explicit MachineRootScope(const std::string& root);
    ~MachineRootScope();
    MachineRootScope(const MachineRootScope&) = delete;
    MachineRootScope& operator=(const MachineRootScope&) = delete;

private:
    std::optional<std::string> m_previous;
};

// The program's start on the sample installation for a group of screens: MBRENDO_ROOT pointed
// at it and phases A and B of the environment run; the shared settings and the product
// description are put back when the object goes. Start reports a failure on standard error.
class SampleStartup
{
public:
    SampleStartup();
    ~SampleStartup();
    SampleStartup(const SampleStartup&) = delete;
    SampleStartup& operator=(const SampleStartup&) = delete;

    bool Start(const char* who);

private:
    TSharedSettings m_saved;
    TAppInfoRec m_savedInfo;
    std::optional<MachineRootScope> m_root;
};

} // namespace rendo
