#include "TServerDataList.h"

#include "data/DbErrorLog.h"
#include "data/SharedSettings.h"
#include "data/TDM.h"
#include "data/firebird/FbError.h"
#include "data/firebird/FbStatement.h"
#include "data/firebird/TransactionScope.h"

namespace rendo {

// Fills the list from SERVERDATALIST in one transaction of the system database.
bool TServerDataList::Load()
{
    m_rows.clear();
    TDM& dm = DM();
    try {
        TransactionScope scope(dm.IBTransactionDEF);
        FbStatement query(dm.IBDatabaseDEF, dm.IBTransactionDEF);
        query.setSql("SELECT DRIVELETTER,REC,ENTTEXT,SHOUGOU,NENDO,PASNAME FROM SERVERDATALIST "
                     "WHERE (GROUPID=:GROUPID) AND (ENTTEXT<>'') ORDER BY DRIVELETTER,REC");
        query.param("GROUPID").setInteger(Shared().GroupId);
        for (query.open(); !query.eof(); query.next()) {
            TServerDataRec& row = m_rows.emplace_back();
            row.DriveLetter = query.field("DRIVELETTER").asText();
            row.Rec = static_cast<std::int32_t>(query.field("REC").asInteger());
            row.EntText = query.field("ENTTEXT").asText();
            row.Shougou = query.field("SHOUGOU").asText();
            row.Nendo = static_cast<std::int32_t>(query.field("NENDO").asInteger());
            row.PasName = query.field("PASNAME").asText();
        }
        query.close();
        scope.commit();
        return true;
    } catch (const EFirebirdError& error) {
        m_rows.clear();
        ReportDbError(error, "TServerSentakuBox.LoadServerDataList",
                      QStringLiteral("共有データリストの取得に失敗しました。"));
        return false;
    }
}

} // namespace rendo
