#include "SqlScript.h"

#include "FbAttachment.h"
#include "FbError.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "util/ShiftJisText.h"

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

namespace rendo {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string trimmed(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

// isql's own settings that change only its display or its session; running SQL is unaffected.
bool isDisplaySetting(const std::string& command)
{
    static const std::regex setting(R"(^SET\s+(NAMES|SQL\s+DIALECT|ECHO|LIST|BAIL|WARNINGS|WNG|STATS|)"
                                    R"(PLAN|PLANONLY|COUNT|HEADING|BLOB|BLOBDISPLAY|TIME|ROWCOUNT|WIDTH|SQLDA_DISPLAY|)"
                                    R"(EXPLAIN|NOBODY|NOREFS|MAXROWS|AUTOTERM|KEEP_TRAN_PARAMS|PER_TABLE_STATS)\b)",
                                    std::regex::icase);
    return std::regex_search(command, setting);
}

bool isRefusedCommand(const std::string& command)
{
    static const std::regex refused(R"(^(CONNECT|CREATE\s+DATABASE|CREATE\s+SCHEMA|DROP\s+DATABASE|INPUT|OUTPUT|)"
                                    R"(SHELL|EDIT|QUIT|EXIT|SET\s+TRANSACTION|SHOW|HELP)\b)",
                                    std::regex::icase);
    return std::regex_search(command, refused);
}

} // namespace

SqlScript::SqlScript(const std::string& text, const std::string& origin) : m_origin(origin)
{
    std::string terminator = ";";
    std::string current;
    int currentLine = 0;
    int line = 1;
    const std::size_t n = text.size();
    std::size_t i = 0;

    auto append = [&](std::size_t from, std::size_t to) {
        if (current.empty()) {
            currentLine = line;
        }
        current.append(text, from, to - from);
    };
    // Advances over bytes that belong to one lexical element, counting lines.
    auto take = [&](std::size_t length) {
        for (std::size_t k = i; k < i + length && k < n; ++k) {
            if (text[k] == '\n') {
                ++line;
            }
        }
        i += length;
    };

    while (i < n) {
        const char c = text[i];
        const char next = i + 1 < n ? text[i + 1] : '\0';
        if (c == '-' && next == '-') {
            std::size_t end = text.find('\n', i);
            end = end == std::string::npos ? n : end;
            if (!current.empty()) {
                append(i, end);
            }
            take(end - i);
        } else if (c == '/' && next == '*') {
            std::size_t end = text.find("*/", i + 2);
            if (end == std::string::npos) {
                throw EFirebirdError::clientError(where(line) + "comment without end");
            }
            end += 2;
            if (!current.empty()) {
                append(i, end);
            }
            take(end - i);
        } else if (c == '\'' || c == '"') {
            std::size_t end = text.find(c, i + 1);
            if (end == std::string::npos) {
                throw EFirebirdError::clientError(where(line) + "quoted text without end");
            }
            ++end;
            append(i, end);
            take(end - i);
        } else if (text.compare(i, terminator.size(), terminator) == 0) {
            const std::string command = trimmed(current);
            const int commandLine = currentLine;
            current.clear();
            take(terminator.size());
            addCommand(command, commandLine, terminator);
        } else if (isBlank(c) && current.empty()) {
            take(1);
        } else if (IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < n) {
            append(i, i + 2);
            take(2);
        } else {
            append(i, i + 1);
            take(1);
        }
    }
    if (!trimmed(current).empty()) {
        throw EFirebirdError::clientError(where(currentLine) + "statement without terminator \"" + terminator + "\"");
    }
}

// Takes one command the terminator ended: a statement, a transaction or AUTODDL command, a new
// terminator, or an isql setting that is skipped; a command that is refused throws.
void SqlScript::addCommand(const std::string& command, int line, std::string& terminator)
{
    static const std::regex setTerm(R"(^SET\s+TERM(INATOR)?\s+(\S+)\s*$)", std::regex::icase);
    static const std::regex autoDdl(R"(^SET\s+AUTODDL\s+(ON|OFF)\s*$)", std::regex::icase);
    static const std::regex commit(R"(^COMMIT(\s+WORK)?\s*$)", std::regex::icase);
    static const std::regex rollback(R"(^ROLLBACK(\s+WORK)?\s*$)", std::regex::icase);

    std::smatch match;
    if (command.empty()) {
        return;
    }
    if (std::regex_match(command, match, setTerm)) {
        terminator = match[2].str();
    } else if (std::regex_match(command, match, autoDdl)) {
        const bool on = match[1].str().size() == 2;
        m_commands.push_back({on ? Command::Kind::AutoDdlOn : Command::Kind::AutoDdlOff, command, line});
    } else if (std::regex_match(command, commit)) {
        m_commands.push_back({Command::Kind::Commit, command, line});
    } else if (std::regex_match(command, rollback)) {
        m_commands.push_back({Command::Kind::Rollback, command, line});
    } else if (isDisplaySetting(command)) {
        return;
    } else if (isRefusedCommand(command)) {
        throw EFirebirdError::clientError(where(line) + "command not supported in a script: " + command);
    } else {
        m_commands.push_back({Command::Kind::Sql, command, line});
    }
}

SqlScript SqlScript::fromFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw EFirebirdError::clientError("cannot read the script " + path);
    }
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        throw EFirebirdError::clientError("cannot read the script " + path);
    }
    return SqlScript(text, path);
}

std::string SqlScript::where(int line) const
{
    return (m_origin.empty() ? std::string("line ") : m_origin + " line ") + std::to_string(line) + ": ";
}

void SqlScript::run(FbAttachment& attachment) const
{
    FbTransaction transaction(attachment, FbTransaction::Kind::ReadCommitted);
    FbStatement statement(attachment, transaction);
    statement.setParamCheck(false);
    bool autoDdl = true;
    for (const Command& command : m_commands) {
        try {
            switch (command.kind) {
            case Command::Kind::AutoDdlOn:
            case Command::Kind::AutoDdlOff:
                autoDdl = command.kind == Command::Kind::AutoDdlOn;
                break;
            case Command::Kind::Commit:
                if (transaction.inTransaction()) {
                    transaction.commit();
                }
                break;
            case Command::Kind::Rollback:
                if (transaction.inTransaction()) {
                    transaction.rollback();
                }
                break;
            case Command::Kind::Sql:
                if (!transaction.inTransaction()) {
                    transaction.start();
                }
                statement.setSql(command.text);
                statement.execute();
                statement.close();
                if (autoDdl && statement.isDdl()) {
                    transaction.commit();
                }
                break;
            }
        } catch (const EFirebirdError& error) {
            throw error.withContext(where(command.line));
        }
    }
    if (transaction.inTransaction()) {
        try {
            transaction.commit();
        } catch (const EFirebirdError& error) {
            throw error.withContext(m_origin.empty() ? std::string("end of script: ") : m_origin + " end: ");
        }
    }
}

} // namespace rendo
