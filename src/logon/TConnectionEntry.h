#pragma once

#include "AppIniCreate.h"

#include <QString>
#include <QStringList>
#include <string>

namespace rendo {

// The fields of the server-settings dialog as texts, without the dialog: what it shows when it
// opens and what its OK takes into the shared settings and the settings file. It owns the
// connection part of the settings file (TAppIniSettings).
//
// The server's data folder is a path as the server sees it. Only a folder on one of Drives()
// is shown as a drive and the folder on it; any other (a path of this system, a share, none)
// is shown whole. A folder left as shown is stored as the file held it, byte for byte; an
// edited one is stored as typed, lower-cased only with a drive (a Windows server's folder).
//
// Accept refuses a missing host (client/server only), database user or password with a
// message and changes nothing. Otherwise the shared settings take the host in lower case
// (none in stand-alone mode), the folder as above, the user in upper case and the password in
// lower case, and the section of the current ConnectionMode is written; a failed write is
// reported and leaves the shared settings changed but the file as it was.
class TConnectionEntry
{
public:
    struct Fields
    {
        QString host;
        QString drive;  // one of Drives(), or empty: the folder is a whole path
        QString folder; // the rest after the drive, or the whole path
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

    // Reads the SERVER section into the shared settings and gives the fields from them.
    Fields Read();
    // OK with the fields as the user left them.
    Outcome Accept(const Fields& fields);

private:
    std::string StoredFolder(const Fields& fields) const;

    TAppIniSettings m_settings;
    // The server's folder as last read, and its drive and folder fields as shown.
    std::string m_readFolder;
    Fields m_shown;
};

} // namespace rendo
