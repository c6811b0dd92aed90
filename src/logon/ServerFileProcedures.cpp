/*
 * Holds the probe queries and runs one as a Firebird statement, reducing its first row to yes or
 * no, inside a transaction that the caller starts and ends.
 */
#include "ServerFileProcedures.h"

#include "data/firebird/FbStatement.h"

namespace rendo {

const std::array<ServerFileProcedure, 3>& ServerFileProcedures()
{
    static const std::array<ServerFileProcedure, 3> procedures{{
        {"DIRECTORYTEST", "SELECT WBOOL FROM DIRECTORYTEST('DEXIST',:FILEPATH1)", "WBOOL"},
        {"FILEOPERATION", "SELECT WBOOL FROM FILEOPERATION('FEXIST',:FILEPATH1,'')", "WBOOL"},
        {"LONGTOSHORTFILENAME", "SELECT SHORTNAME FROM LONGTOSHORTFILENAME(:FILEPATH1)", "SHORTNAME"},
    }};
    return procedures;
}

bool CallServerFileProcedure(FbAttachment& database, FbTransaction& transaction, const ServerFileProcedure& procedure,
                             const std::string& folder)
{
    FbStatement query(database, transaction);
    query.setSql(procedure.Sql);
    query.param("FILEPATH1").setText(folder);
    query.open();
    bool yes = false;
    if (!query.eof()) {
        const std::string answer = query.field(procedure.Answer).asText();
        // One test serves both kinds of answer: "0" or blanks mean no, while "1" or a short name
        // has some other character and means yes.
        yes = answer.find_first_not_of(" 0") != std::string::npos;
    }
    query.close();
    return yes;
}

} // namespace rendo
