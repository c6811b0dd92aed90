#include "DataListRefresh.h"

#include "TDataSentakuListCtl.h"
#include "data/SharedSettings.h"
#include "data/TDM.h"
#include "data/TDataSetBookkeeping.h"
#include "data/firebird/FbError.h"
#include "util/Cp932.h"
#include "util/DateTexts.h"

namespace rendo {

void RefreshDataListRow(const std::string& path, const TDataInfomationRec& rec)
{
    TDM& dm = DM();
    const bool connectedHere = !dm.IBDatabaseDEF.isConnected();
    if (connectedHere && !dm.fnAccDefConnected(Shared().DatabaseHost, 1)) {
        return;
    }
    {
        TDataSentakuListCtl list;
        list.UseRunsPlace();
        TDataListRec row;
        row.PasName = path.empty() ? Shared().CurrentDataPath : path;
        list.GetDataListRecord(TDataSentakuListCtl::ByPath, row, true);
        if (row.Rec != 0) {
            row.GroupId = Shared().GroupId;
            row.DataCode = rec.Code;
            row.Shougou = rec.Shougou;
            row.Nendo = rec.Nendo;
            row.Kishu = TextToDate(rec.Kishu);
            row.Kimatu = TextToDate(rec.Kimatu);
            row.PeriodText = ToCp932(PeriodText(row.Kishu, row.Kimatu));
            row.DataType = rec.DataKbn;
            row.CodeType = rec.CodeKbn;
            row.Tantou = rec.Tanto;
            row.VerMajor = rec.VerMajor;
            row.VerMinor1 = rec.VerMinor1;
            row.VerMinor2 = rec.VerMinor2;
            row.VerText = rec.VerName;
            // A member row stays a member row whatever its own data set says.
            row.Gassan = row.RowNo > 0 ? 10 : rec.GassanKbn;
            row.Cloud = rec.CloudShare;
            list.UpdateDataListRecord(row, 0, true);
        }
    }
    if (connectedHere) {
        try {
            dm.IBDatabaseDEF.detach();
        } catch (const EFirebirdError&) {
        }
    }
}

void InstallDataListRefresh(TDataSetBookkeeping& bookkeeping)
{
    bookkeeping.setDataListRefresh(RefreshDataListRow);
}

} // namespace rendo
