#pragma once

#include "util/MessageService.h"

#include <QString>

namespace rendo {

class TAppIniSettings;

// The operator's log-on to the system database, without its dialog: the dialog passes what
// was entered and acts on the outcome. Messages go through the message service.
//
// A successful log-on leaves in Shared() the ConnectionMode, the connection settings of
// that mode, OperatorCode (GroupId × 10000 + the log-in code) with the operator's name,
// job level and flags, the server temporary folder in client/server mode, and writes the
// mode to the settings file as the next start's choice. LOGONUSERTEST records the log-on
// in the system database.
class TLogon
{
public:
    struct Outcome
    {
        // mrOk logged on; mrCancel a database error of the log-on test, the program ends;
        // mrNone refused, the dialog stays open for another try.
        ModalResult modalResult = mrNone;
        // The refusal concerns the code or password: the focus goes to the code field.
        bool focusCode = false;
    };

    // The settings outlive the log-on.
    explicit TLogon(TAppIniSettings& settings);

    // The choice the dialog opens with: true for client/server (the last mode was not
    // stand-alone).
    bool LastModeWasClientServer() const;
    // A choice of the dialog's radio buttons: ConnectionMode changes at once, before any log-on.
    void ChooseMode(bool clientServer);

    // "OK": code and password as typed (the password keeps its case).
    Outcome OKBtnClick(bool clientServer, const QString& codeText, const QString& password);

private:
    // The row LOGONUSERTEST gives: its result (0 or 1 logged on, -1 wrong code or password,
    // -3 already logged on), the operator's log-in code and job level.
    struct LogonTestRow
    {
        int result = 0;
        int loginCode = 0;
        int jobLevel = 0;
    };

    // Client/server needs the server's name and its data folder; false after saying which is missing.
    bool serverSettingsComplete();
    bool connectSystemDatabase(bool clientServer);
    bool serverFileProceduresWork();
    // Runs the log-on test in its own transaction; false after a reported error (rolled back).
    bool runLogonTest(int code, const QString& password, LogonTestRow& row);
    // The operator's values and the mode of the next start, after a log-on.
    void completeLogon(int mode, const LogonTestRow& row);
    void readOperator(int loginCode);

    TAppIniSettings& m_settings;
};

} // namespace rendo
