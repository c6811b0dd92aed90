#pragma once

#include "SharedSettingsGuard.h"

#include <memory>
#include <string>

namespace rendo {

// A sample installation made by the demo builder, once per test process, in a temporary
// folder that goes with the process; made through the database server named by
// RENDO_DEMO_SERVER ("host/port") when that is set. The program folder beside which its AppInfo.ini lies
// is the demo program's.
class DemoRoot
{
public:
    static const DemoRoot& instance();

    const std::string& root() const { return m_root; }
    // A program file in the folder of the demo's AppInfo.ini.
    std::string programPath() const;
    // The system settings file and the folder of the system database the demo wrote.
    const std::string& settingsFile() const { return m_settingsFile; }
    const std::string& dataFolder() const { return m_dataFolder; }

private:
    DemoRoot();
    std::string m_root;
    std::string m_settingsFile;
    std::string m_dataFolder;
};

// Points MBRENDO_ROOT at a folder for the life of the object.
class ScopedMachineRoot
{
public:
    explicit ScopedMachineRoot(const std::string& root);
    ~ScopedMachineRoot();
    ScopedMachineRoot(const ScopedMachineRoot&) = delete;
    ScopedMachineRoot& operator=(const ScopedMachineRoot&) = delete;

private:
    bool m_had = false;
    std::string m_previous;
};

// The program's start on the sample installation, for one test: Run points MBRENDO_ROOT at the
// installation, runs phases A and B of the environment and clears the error log's state;
// Restore (or the destructor) puts MBRENDO_ROOT and the process-wide settings
// (SharedSettingsGuard) back as they were when the object was made.
class DemoStartup
{
public:
    DemoStartup();
    ~DemoStartup();
    DemoStartup(const DemoStartup&) = delete;
    DemoStartup& operator=(const DemoStartup&) = delete;

    bool Run();
    void Restore();

private:
    SharedSettingsGuard m_settings;
    std::unique_ptr<ScopedMachineRoot> m_machine;
    bool m_restored = false;
};

} // namespace rendo
