#pragma once

#include <string>

namespace rendo {

// The settings file of the server's file procedures (rendo_udr.conf beside the module) as a
// sample made through a server of one's own adds to it: the line that names the sample's
// system database, so that the module acts for calls made in it.
class DemoUdrSettings
{
public:
    // Adds "system-database = databaseFile" unless the file names that file already; every
    // other line stays as it was. Writers of one file take turns through a lock file beside it
    // (NAME.lock), and the file is replaced whole, so the module reads the earlier list or the
    // new one, never a part. False, with the reason in error and the file as it was, when the
    // file cannot be read or replaced.
    static bool addSystemDatabase(const std::string& settingsFile, const std::string& databaseFile, std::string& error);
};

} // namespace rendo
