#pragma once

#include "util/MessageService.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <string>

namespace rendo {

class EFirebirdError;

// A database error as the client library reports it.
struct DbErrorInfo
{
    long long errorCode = 0; // Firebird error code, e.g. 335544344
    int sqlCode = 0;         // e.g. -901
    QString message;         // the client's own text
};

// The one path by which database errors reach the error log and the user: appends two
// lines to "ErrFbAccess.log" in the log folder (Shift_JIS, CR LF), writes the same two
// lines as the whole "ErrFbAccess.txt", and shows the message with the details. A lost
// network connection or an internal consistency failure is fatal: the closing message is
// shown, the terminate hook is called, and every later report stays silent.
void ReportDbError(const DbErrorInfo& error, const QString& where, const QString& message);
// The same for an error of the client layer, with the where-text as written in the code.
void ReportDbError(const EFirebirdError& error, const char* where, const QString& message);

// Shows the message, and the detail under "[詳細情報]" when there is one; nothing when
// both are empty.
void ShowErrorDetail(const QString& message, const QString& detail, MessageKind kind);

// True once a fatal database error has been met; never false again in this process.
bool DbFatalErrorOccurred();

// What the shell installs: how to ask the application to end after a fatal error, and
// where the name of the open company database comes from (for the log line).
void SetDbTerminateHook(std::function<void()> hook);
void SetCompanyDatabaseNameSource(std::function<std::string()> source);

// The log folder: AppDataFolder + "/log".
std::string DbErrorLogFolder();
// "ErrFbAccess.log" is appended to in place, never through a link (something other than a
// plain file of one name in its place is removed, said once on standard error, and a new log
// made); past this size it becomes "ErrFbAccess.log.1", replacing the one before, and a new
// log is started.
std::uint64_t DbErrorLogSizeLimit();

// For tests only: forget a fatal error.
void ResetDbErrorStateForTests();

} // namespace rendo
