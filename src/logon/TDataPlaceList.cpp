#include "TDataPlaceList.h"

#include "data/DbErrorLog.h"
#include "data/SharedSettings.h"
#include "data/TDM.h"
#include "data/firebird/FbError.h"
#include "data/firebird/TransactionScope.h"
#include "shell/SettingsText.h"
#include "util/Cp932.h"

#include <cstdio>

namespace rendo {

namespace {

constexpr int kPlaceCount = 100;
// NAME is VARCHAR(20) of SJIS_0208: 40 bytes.
constexpr std::size_t kNameBytes = 40;

bool IsNamed(const TDataPlaceRec& place)
{
    // The engine compares texts padded with blanks, so a name of blanks is no name to "NAME<>''" either.
    return place.NAME.find_first_not_of(' ') != std::string::npos;
}

// The standard folder as the system database keeps it: a local folder is native (UTF-8), a
// folder on the database server is kept as the settings file gave it (CP932).
std::string StandardFolderText()
{
    const TSharedSettings& shared = Shared();
    return shared.ConnectionMode == TConnectionMode::StandAlone ? FolderSettingText(shared.SystemDataFolder)
                                                                : shared.SystemDataFolder;
}

void FillEmptyTable(FbStatement& sql)
{
    sql.setSql("SELECT COUNT(*) AS CNT FROM DATAPLACEMAN");
    sql.open();
    const bool empty = sql.field("CNT").asInteger() == 0;
    sql.close();
    if (!empty) {
        return;
    }
    const std::string folder = StandardFolderText();
    sql.setSql("INSERT INTO DATAPLACEMAN (REC,ORDERKBN,NAME,PATH) VALUES (:REC,:ORDERKBN,:NAME,:PATH)");
    for (int rec = 0; rec < kPlaceCount; ++rec) {
        std::string name;
        std::string path = folder;
        if (rec == TDataPlaceRec::StandardRec) {
            name = folder.size() > kNameBytes ? ToCp932(QStringLiteral("標準の場所")) : folder;
        } else {
            // Appended to the folder's own last name: place 7 of ".../DATA" is ".../DATA07".
            char digits[8];
            std::snprintf(digits, sizeof digits, "%.2d", rec);
            path += digits;
        }
        sql.param("REC").setInteger(rec);
        sql.param("ORDERKBN").setInteger(rec + 1);
        sql.param("NAME").setText(name);
        sql.param("PATH").setText(path);
        sql.execute();
    }
}

} // namespace

bool TDataPlaceList::LoadPlaces(bool namedOnly)
{
    m_places.clear();
    TDM& dm = DM();
    try {
        TransactionScope scope(dm.IBTransactionDEF);
        FbStatement sql(dm.IBDatabaseDEF, dm.IBTransactionDEF);
        FillEmptyTable(sql);
        sql.setSql(std::string("SELECT REC,ORDERKBN,NAME,PATH FROM DATAPLACEMAN ") +
                   (namedOnly ? "WHERE NAME<>'' " : "") + "ORDER BY ORDERKBN,REC");
        for (sql.open(); !sql.eof(); sql.next()) {
            TDataPlaceRec& place = m_places.emplace_back();
            place.REC = static_cast<std::int32_t>(sql.field("REC").asInteger());
            place.ORDERKBN = static_cast<std::int32_t>(sql.field("ORDERKBN").asInteger());
            place.NAME = sql.field("NAME").asText();
            place.PATH = sql.field("PATH").asText();
        }
        sql.close();
        scope.commit();
        return true;
    } catch (const EFirebirdError& error) {
        m_places.clear();
        ReportDbError(error, "TDataPlaceList.LoadPlaces", QStringLiteral("データの場所の取得に失敗しました。"));
        return false;
    }
}

std::string TDataPlaceList::NamedPlaceNames() const
{
    std::string names;
    for (const TDataPlaceRec& place : m_places) {
        if (IsNamed(place)) {
            names += place.NAME + "\r";
        }
    }
    return names;
}

std::int32_t TDataPlaceList::PlaceRecAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_places.size())) {
        return -1;
    }
    return m_places[static_cast<std::size_t>(index)].REC;
}

int TDataPlaceList::PlaceIndexOf(std::int32_t rec) const
{
    for (std::size_t i = 0; i < m_places.size(); ++i) {
        if (m_places[i].REC == rec) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string TDataPlaceList::PlacePathAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_places.size())) {
        return {};
    }
    return m_places[static_cast<std::size_t>(index)].PATH;
}

std::string TDataPlaceList::PlacePathOf(std::int32_t rec) const
{
    return PlacePathAt(PlaceIndexOf(rec));
}

void TDataPlaceList::StorePlaces()
{
    TDM& dm = DM();
    {
        TransactionScope scope(dm.IBTransactionDEF);
        FbStatement sql(dm.IBDatabaseDEF, dm.IBTransactionDEF);
        for (const TDataPlaceRec& place : m_places) {
            if (place.EditState == TPlaceEditState::Unchanged) {
                continue;
            }
            sql.setSql("UPDATE DATAPLACEMAN SET ORDERKBN=:ORDERKBN,NAME=:NAME WHERE REC=:REC");
            sql.param("ORDERKBN").setInteger(place.ORDERKBN);
            sql.param("NAME").setText(place.NAME);
            sql.param("REC").setInteger(place.REC);
            sql.execute();
            if (place.EditState == TPlaceEditState::New) {
                // The procedure makes the slots as its rows are fetched, so every row is read.
                sql.setSql("SELECT REC FROM SP_DATALIST_INSERT(:REC,:PATH,:MAXCNT)");
                sql.param("REC").setInteger(place.REC);
                sql.param("PATH").setText(place.PATH);
                sql.param("MAXCNT").setInteger(Shared().FixedSlotCount);
                for (sql.open(); !sql.eof(); sql.next()) {
                }
                sql.close();
            } else if (place.EditState == TPlaceEditState::Deleted) {
                sql.setSql("DELETE FROM DATALIST_EX WHERE DATAPLACEREC=:REC");
                sql.param("REC").setInteger(place.REC);
                sql.execute();
            }
        }
        sql.close();
        scope.commit();
    }
    for (TDataPlaceRec& place : m_places) {
        place.EditState = TPlaceEditState::Unchanged;
    }
}

} // namespace rendo
