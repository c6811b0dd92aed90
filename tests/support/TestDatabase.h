#pragma once

#include "data/firebird/FbAttachment.h"
#include "data/firebird/FbStatement.h"

#include <functional>
#include <string>
#include <vector>

namespace rendo {

// A temporary folder for throw-away embedded databases, removed with the object.
//
// The first TestDatabase of a test process gives the process its own FIREBIRD_LOCK folder
// (before any attachment, so construct one before attaching anything) and arranges that the
// engine is shut down and that folder removed when the process exits. Child processes
// inherit the variable, so they can share the databases.
class TestDatabase
{
public:
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const std::string& folder() const { return m_folder; }
    // The path of a file in the folder.
    std::string path(const std::string& fileName) const;

    // Creates a fresh database in the folder (default character set SJIS_0208, forced writes
    // off), runs the script files on it in order and returns its path.
    std::string create(const std::string& fileName, const std::vector<std::string>& scriptFiles);
    template <class... Scripts>
    std::string create(const std::string& fileName, const Scripts&... scriptFiles)
    {
        return create(fileName, std::vector<std::string>{std::string(scriptFiles)...});
    }

    // An attachment to a database of the folder with options().
    FbAttachment attach(const std::string& fileName) const;

    // SYSDBA with the attachment character set SJIS_0208.
    static FbConnectOptions options();

    // Runs one statement on the database (a file, or a server's name with the server's options)
    // in a transaction of its own, its parameters set by bind: a query's rows are fetched to the
    // end (a selectable procedure does its work so) and their first column returned as text;
    // anything else is executed and gives nothing.
    static std::vector<std::string> run(const std::string& database, const std::string& sql,
                                        const FbConnectOptions& connectOptions = options(),
                                        const std::function<void(FbStatement&)>& bind = {});

private:
    std::string m_folder;
};

} // namespace rendo
