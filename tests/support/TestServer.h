#pragma once

// The Firebird server on loopback that CTest starts for the client/server tests. CTest
// names it in RENDO_TEST_SERVER with the database user in RENDO_TEST_USER and
// RENDO_TEST_PASSWORD; a test run outside CTest finds none and skips.

#include "data/firebird/FbAttachment.h"
#include "data/firebird/SqlScript.h"
#include "demo/DemoUdrSettings.h"

#include <cstdlib>
#include <initializer_list>
#include <stdexcept>
#include <string>

namespace rendo {

// A variable of the test's environment; empty when it is not set.
inline std::string TestEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

struct TestServer
{
    static constexpr const char* kNotStarted =
        "RENDO_TEST_SERVER is not set: run through CTest, which starts the server";

    // The server's host (with its port), empty outside CTest.
    static std::string host() { return TestEnvironment("RENDO_TEST_SERVER"); }

    // The database user CTest made, with the character set of every database of ours.
    static FbConnectOptions options()
    {
        return FbConnectOptions{TestEnvironment("RENDO_TEST_USER"), TestEnvironment("RENDO_TEST_PASSWORD"),
                                "SJIS_0208"};
    }

    // The settings file of the server's file procedures, empty outside CTest.
    static std::string udrSettings() { return TestEnvironment("RENDO_TEST_UDR_SETTINGS"); }

    // Names a system database (a path as the server sees it) in the server's module settings,
    // so that its file procedures act there; a database not named is any user's own.
    static void allowSystemDatabase(const std::string& path)
    {
        std::string error;
        if (!udrSettings().empty() && !DemoUdrSettings::addSystemDatabase(udrSettings(), path, error)) {
            throw std::runtime_error(error);
        }
    }

    // Creates a database through the server at path (as the server sees it) and runs the
    // schema's script files on it in order; creator stays attached to it.
    static void create(FbAttachment& creator, const std::string& server, const std::string& path,
                       std::initializer_list<const char*> scripts)
    {
        creator.create(server + ":" + path, options(), 8192, false);
        for (const char* script : scripts) {
            SqlScript::fromFile(std::string(RENDO_SCHEMA_DIR) + "/" + script).run(creator);
        }
    }

    // The same, let go once made.
    static void create(const std::string& server, const std::string& path, std::initializer_list<const char*> scripts)
    {
        FbAttachment creator;
        create(creator, server, path, scripts);
    }
};

} // namespace rendo
