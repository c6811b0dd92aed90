#pragma once

#include <array>
#include <string>

namespace rendo {

class FbAttachment;
class FbTransaction;

// A client asks the database server for every file operation on the server's folders, through
// three procedures of the server's system database. These are the calls that show whether the
// server has them and its engine can run them, each with a harmless question about a folder.
struct ServerFileProcedure
{
    const char* Name;
    const char* Sql;    // one parameter, FILEPATH1
    const char* Answer; // the field of its row
};
const std::array<ServerFileProcedure, 3>& ServerFileProcedures();

// Runs one of them on the folder (the server's path) in the transaction, which must be active,
// and reads its row; throws EFirebirdError when the server cannot run it. True when it answered
// yes (WBOOL 1, or a short name); a path the server refuses (outside its data roots) answers no.
bool CallServerFileProcedure(FbAttachment& database, FbTransaction& transaction, const ServerFileProcedure& procedure,
                             const std::string& folder);

} // namespace rendo
