#include "OperatorRights.h"

#include "AccInfo.h"
#include "DbErrorLog.h"
#include "SharedSettings.h"
#include "SysDef.h"
#include "TDM.h"
#include "TSitenList.h"
#include "firebird/FbError.h"
#include "firebird/TransactionScope.h"

#include <optional>
#include <set>

namespace rendo {

bool IsUnrestrictedOperator()
{
    return SysDef().NoRightsCheck || Shared().OperatorJimusho || Shared().OperatorJobLevel == 9;
}

bool fnGetExistsOpeDefSisetu(std::int32_t operatorCode)
{
    if (IsUnrestrictedOperator()) {
        return true;
    }
    const QString message = QStringLiteral("通常使用するデータ（本・支店）の取得に失敗しました。");
    FbStatement query(DM().IBDatabaseDAT, DM().IBTransactionDAT);
    std::optional<TransactionScope> scope;
    try {
        scope.emplace(DM().IBTransactionDAT);
        query.addSql("SELECT OD.OPCODE,OD.SCODE FROM OPDEFSISETU OD");
        query.addSql("INNER JOIN OPLICENSE OL ON (OD.OPCODE=OL.OPCODE)");
        query.addSql("WHERE OD.OPCODE=:OPCODE");
        query.param("OPCODE").setInteger(operatorCode);
        query.open();
        const bool found = !query.eof();
        query.close();
        scope->commit();
        return found;
    } catch (const EFirebirdError& error) {
        query.close();
        ReportDbError(error, "TDM.fnGetExistsOpeDefSisetu", message);
    } catch (const std::exception& error) {
        query.close();
        ShowErrorDetail(message, QString::fromUtf8(error.what()), MessageKind::Error);
    }
    if (scope) {
        scope->commitQuietly();
    }
    return false;
}

bool HasAllSitenRights(std::int32_t operatorCode)
{
    if (AccInfo().Siten != 1) {
        return true;
    }
    // The operator's list must hold every branch; the codes are compared rather than the
    // sizes, because a repeated licence row lists one branch twice.
    const auto codesOf = [](std::int32_t code) {
        TSitenList list;
        list.SetSelectFlags(TSitenList::kBranches);
        list.BuildSitenList(code);
        std::set<std::string> codes;
        for (const auto& item : list.Items()) {
            codes.insert(item.Code);
        }
        return codes;
    };
    try {
        return codesOf(TSitenList::kAllOperators) == codesOf(operatorCode);
    } catch (const std::exception&) {
        // The list has reported its error; without the list there are no rights.
        return false;
    }
}

} // namespace rendo
