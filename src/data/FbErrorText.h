#pragma once

#include <QString>

namespace rendo {

// The Japanese explanation of a Firebird error code, in full-width parentheses, for the
// error log and the message shown to the user. 335544788 is explained only with SQL code
// -901 and 336330817 only with -902. Codes without an explanation, the lost network
// connection 335544721 among them, give " " (one space) so the log line keeps its shape.
QString GetFbErrorText(long long errorCode, int sqlCode);

} // namespace rendo
