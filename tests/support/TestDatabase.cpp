/*
 * Gives each test a temporary folder for Firebird databases, and creates, opens and queries them
 * there. The first object in the process also sets up a parent folder with the engine's lock
 * folder, so one must exist before the engine is first used. Each object removes its own folder,
 * and an exit handler removes the parent with whatever is left.
 */
#include "TestDatabase.h"

#include "data/firebird/FbEnvironment.h"
#include "data/firebird/FbTransaction.h"
#include "data/firebird/SqlScript.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <sys/stat.h>

namespace rendo {

namespace {

std::string g_processFolder;

std::string makeTemporaryFolder(const std::string& parent, const char* prefix)
{
    std::string pattern = parent + "/" + prefix + "XXXXXX";
    // mkdtemp replaces the six X characters in place, so pattern holds the real folder name
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder under " + parent);
    }
    return pattern;
}

void removeProcessFolder()
{
    // The engine is shut down before its lock folder is deleted from under it. The error code
    // overload keeps remove_all from throwing file system errors during exit.
    FbEnvironment::shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(g_processFolder, ignored);
}

// One lock folder per test process, set before the engine first reads FIREBIRD_LOCK.
void prepareProcess()
{
    static std::once_flag once;
    // If making the folder throws, call_once does not count as done and the next TestDatabase
    // tries again.
    std::call_once(once, [] {
        g_processFolder = makeTemporaryFolder(std::filesystem::temp_directory_path().string(), "rendo-fbtest-");
        const std::string lock = g_processFolder + "/lock";
        ::mkdir(lock.c_str(), 0700);
        ::setenv("FIREBIRD_LOCK", lock.c_str(), 1);
        std::atexit(removeProcessFolder);
    });
}

} // namespace

TestDatabase::TestDatabase()
{
    prepareProcess();
    m_folder = makeTemporaryFolder(g_processFolder, "db-");
}

TestDatabase::~TestDatabase()
{
    // A destructor must not throw, so a failed removal is ignored; the exit handler tries again
    // with the parent folder.
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

std::string TestDatabase::path(const std::string& fileName) const
{
    return m_folder + "/" + fileName;
}

std::string TestDatabase::create(const std::string& fileName, const std::vector<std::string>& scriptFiles)
{
    const std::string database = path(fileName);
    FbAttachment attachment;
    attachment.create(database, options(), 8192, false);
    // Scripts run in the order given, so one that relies on objects of another must come after it.
    for (const std::string& script : scriptFiles) {
        SqlScript::fromFile(script).run(attachment);
    }
    attachment.detach();
    return database;
}

FbAttachment TestDatabase::attach(const std::string& fileName) const
{
    FbAttachment attachment;
    attachment.attach(path(fileName), options());
    return attachment;
}

FbConnectOptions TestDatabase::options()
{
    return FbConnectOptions{"SYSDBA", "masterkey", "SJIS_0208"};
}

// Opens an attachment just for this one statement and returns the first column of each row as
// text, or an empty vector for a statement that is not a SELECT.
std::vector<std::string> TestDatabase::run(const std::string& database, const std::string& sql,
                                           const FbConnectOptions& connectOptions,
                                           const std::function<void(FbStatement&)>& bind)
{
    FbAttachment attachment;
    attachment.attach(database, connectOptions);
    FbTransaction transaction(attachment);
    transaction.start();
    std::vector<std::string> values;
    {
        FbStatement statement(attachment, transaction);
        statement.setSql(sql);
        if (bind) {
            bind(statement);
        }
        // The test is for upper-case SELECT at the very first character. SQL that starts in
        // another way, even with a space, goes to execute and returns no values.
        if (sql.rfind("SELECT", 0) == 0) {
            for (statement.open(); !statement.eof(); statement.next()) {
                values.push_back(statement.fieldAt(0).asText());
            }
        } else {
            statement.execute();
        }
    }
    // The block above has destroyed the statement by now; the commit comes next, and the
    // attachment is detached last.
    transaction.commit();
    attachment.detach();
    return values;
}

} // namespace rendo
