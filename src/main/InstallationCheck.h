#pragma once

#include "platform/MachineLayout.h"

#include <QString>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace rendo {

class ScopedDataModule;
struct TDataListRec;

// One line of the installation check: what was looked at and what was found.
struct CheckLine
{
    enum class Mark
    {
        Ok,
        Ng,  // an export cannot be made until this is mended
        Note // worth knowing, no hindrance to an export (a data set the selection does not offer)
    };
    Mark mark = Mark::Ok;
    QString subject;
    QString text;

    // "OK  subject: text", "NG  …", "--  …".
    QString format() const;
};

// The exporter's --check: the parts of the installation an export needs, looked at in the order
// the start-up and the log-on meet them (program files, the machine registry file, the system
// settings file, the run folder, the temporary folder, the fonts, the system database or the
// database server, the operators, each data set of the data list), one line each.
//
// It only reads: no folder is made, no settings file written, no data set marked in use, nobody
// logged on. Where the start-up would make or mend something, the line says what it would do.
// The database engine gets a lock folder of its own outside the installation, removed at the
// end; opening the system database is the only touch of the installation (the engine counts
// attachments in the file's header, so its time changes as with any program that reads it), and
// with a database server, reading a data set's state through the data list, which attaches its
// database on the server as the data selection does.
class InstallationCheck
{
public:
    InstallationCheck(std::string programPath, bool clientServer);
    ~InstallationCheck();
    InstallationCheck(const InstallationCheck&) = delete;
    InstallationCheck& operator=(const InstallationCheck&) = delete;

    // Every check, each line printed to out as soon as it is known. 0 when no line is NG, else 2.
    // A data set the selection does not offer is a note; that no data set at all can be exported
    // is an NG of its own.
    int run(std::FILE* out);

private:
    void report(const CheckLine& line);
    CheckLine programFiles();
    CheckLine productRegistry();
    CheckLine systemSettings();
    CheckLine runFolder();
    CheckLine tempFolder();
    CheckLine fonts();
    // Stand-alone: the file, this user's access and its modes.
    CheckLine systemDatabaseFile();
    bool openSystemDatabase();
    // Client/server: each file procedure answers, and the server's folder lies inside its roots.
    void serverProcedures();
    CheckLine operators();
    void dataSets();
    CheckLine dataSet(const TDataListRec& row);
    // The state of a data set's information file (free, in use by whom, damaged, being created).
    CheckLine dataSetState(const TDataListRec& row, CheckLine line);
    // A lock folder of the engine's own, so that no lock table lands in the installation.
    bool prepareEngine(QString& reason);

    std::string m_programPath;
    bool m_clientServer = false;
    std::FILE* m_out = nullptr;
    bool m_failed = false;
    std::optional<MachineLayout> m_layout;
    std::unique_ptr<ScopedDataModule> m_module;
    std::string m_lockFolder;
};

} // namespace rendo
