#pragma once

#include "AppIniCreate.h"

#include <QString>
#include <QStringList>

namespace rendo {

// The fields of the server-settings dialog as texts, without the dialog: what it shows when it
// opens and what its OK takes into the shared settings and the settings file. It owns the
// connection part of the settings file (TAppIniSettings).
//
// Accept refuses a missing host (client/server only), database user or password with a
// message and changes nothing. Otherwise the shared settings take the host in lower case
// (none in stand-alone mode), the drive + folder in lower case, the user in upper case and the
// password in lower case, and the section of the current ConnectionMode is written; a failed
// write is reported and leaves the shared settings changed but the file as it was.
class TConnectionEntry
{
public:
    struct Fields
    {
        QString host;
        QString drive; // one of Drives()
        QString folder;
        QString user;
        QString password;
    };
    struct Outcome
    {
        bool accepted = false;
        // The refusal concerns the host: the focus goes to its field.
        bool focusHost = false;
    };

    explicit TConnectionEntry(TAppIniSettings settings);

    TAppIniSettings& Settings() { return m_settings; }

    // The drives the dialog offers, "C:" to "Z:".
    static QStringList Drives();

    // Reads the SERVER section into the shared settings and gives the fields from them: the
    // drive of SystemDataFolder ("C:" when it is none of Drives()), the server's data folder
    // with a separator in front.
    Fields Read();
    // OK with the fields as the user left them.
    Outcome Accept(const Fields& fields);

private:
    TAppIniSettings m_settings;
};

} // namespace rendo
