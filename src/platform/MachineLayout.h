#pragma once

#include <QString>
#include <optional>
#include <string>

namespace rendo {

// Where the machine-wide places of the wizard's world are. With MBRENDO_ROOT set, all of
// them live under that folder (tests and the demo installation always set it); without
// it, the usual places of a Linux system stand for them. Paths are native (UTF-8) and
// carry no trailing separator.
class MachineLayout
{
public:
    // The layout for a root folder; the root must be an existing, readable folder.
    static std::optional<MachineLayout> underRoot(const std::string& root, QString* error);
    // The layout of the system places, for the user of this process.
    static MachineLayout systemWide();
    // From MBRENDO_ROOT when set (an unusable root is an error), else systemWide().
    static std::optional<MachineLayout> fromEnvironment(QString* error);
    // fromEnvironment(), read once per process; throws std::runtime_error with the
    // error text when MBRENDO_ROOT names an unusable folder.
    static const MachineLayout& current();
    // Qt warns on standard error at every start when XDG_RUNTIME_DIR is not set. When it is
    // not, the run folder of fromEnvironment() is named there: made when missing (as
    // openRunFolder makes it) and named only when it is then a real folder of this user that
    // nobody else can enter, the only kind Qt takes. The run folder stays what it was, for
    // this process and for the programs it starts. Nothing when the variable is set or the
    // folder is refused: the start-up's own check of the run folder says why then.
    static void provideRuntimeFolder();

    // Empty for the system-wide layout.
    const std::string& root() const { return m_root; }
    // The folder that stands for the system drive's root: the root, or "/".
    std::string systemDriveRoot() const;

    std::string commonAppData() const;
    std::string userAppData() const;
    std::string documents() const;
    std::string desktop() const;
    std::string programFiles() const;
    std::string systemFolder() const;
    std::string registryFile() const;
    // The user's own temporary folder, standing for a Windows user's TEMP folder when that
    // variable names none: "AppData/Temp" under the root, else $XDG_CACHE_HOME (or
    // ~/.cache) + "/mirabos-rendo/temp".
    std::string userTemp() const;
    // userTemp(), made when missing (0700, missing parents as well) and accepted only as a
    // real folder of this user that nobody else can enter (narrowed to 0700 when it is
    // ours): files kept there are read back. Empty with the reason otherwise.
    std::string openUserTemp(QString* error) const;
    // userTemp() opened as openRunFolder() opens the run folder (create as there).
    int openUserTempFolder(bool create, QString* error) const;
    // Named mutexes and caller sockets live here; runFolder() + "/windows" holds the sockets.
    std::string runFolder() const;
    // The run folder opened as a folder (O_DIRECTORY, never through a symbolic link), when
    // it is a real folder of this user that nobody else can enter: whoever could put files
    // there could hold the programs' flags. With create set, a missing folder is made
    // (0700, missing parents as well) and a folder of this user that others could enter is
    // narrowed to 0700 (files others put there while it was open stay theirs: callers check
    // the owner of what they open); without it nothing is changed. -1 with the reason
    // otherwise. The caller closes the descriptor.
    int openRunFolder(bool create, QString* error) const;

private:
    MachineLayout() = default;
    std::string m_root;
    std::string m_home;
    std::string m_runtime;
};

} // namespace rendo
