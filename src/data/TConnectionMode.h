#pragma once

namespace rendo {

// The values of ConnectionMode, as the settings files and the log-on store them (the field stays
// a number so that what is read and written is the stored value itself).
struct TConnectionMode
{
    enum : int
    {
        StandAlone = 0,
        ClientServer = 1,
        // The database server reached as in client/server, on a hosted desktop.
        Third = 2
    };
    // Whether the databases and their files are reached through the database server.
    static constexpr bool ThroughServer(int mode) { return mode == ClientServer || mode == Third; }
};

} // namespace rendo
