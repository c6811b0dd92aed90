#pragma once

#include <string>
#include <vector>

namespace rendo {

class FbAttachment;

// A DDL/DML script in the dialect of isql: statements end with the current terminator
// (";" at first; "SET TERM ^ ;" changes it, for PSQL bodies), -- and /* */ comments,
// "COMMIT;" and "ROLLBACK;". As in isql, AUTODDL is on unless "SET AUTODDL OFF;" says
// otherwise: each DDL statement is committed as soon as it has run. Display settings of isql
// ("SET NAMES", "SET SQL DIALECT", "SET LIST", ...) are skipped; commands that would leave the
// attachment ("CONNECT", "CREATE DATABASE", "INPUT", ...) are refused.
class SqlScript
{
public:
    struct Command
    {
        enum class Kind
        {
            Sql,
            Commit,
            Rollback,
            AutoDdlOn,
            AutoDdlOff,
        };
        Kind kind = Kind::Sql;
        std::string text; // the statement without its terminator
        int line = 0;     // line of its first character, from 1
    };

    // Splits the text (CP932 bytes); a syntax problem of the script itself (an unknown isql
    // command, a statement without terminator) throws EFirebirdError naming the line.
    explicit SqlScript(const std::string& text, const std::string& origin = {});
    static SqlScript fromFile(const std::string& path);

    const std::vector<Command>& commands() const { return m_commands; }

    // Runs every statement on its own in a read-committed transaction, commits where the
    // script says and at the end. On an error the running transaction is rolled back (what was
    // committed before stays) and EFirebirdError is thrown with the statement's line in front
    // of the message.
    void run(FbAttachment& attachment) const;

private:
    void addCommand(const std::string& command, int line, std::string& terminator);
    std::string where(int line) const;

    std::string m_origin;
    std::vector<Command> m_commands;
};

} // namespace rendo
