#include "TDataListRowRefresh.h"

#include "DataListTables.h"
#include "DataSentakuModel.h"
#include "TDataSentakuListCtl.h"
#include "data/DataPaths.h"
#include "data/SharedSettings.h"
#include "data/TDM.h"
#include "data/TDataInfomation.h"
#include "data/firebird/TransactionScope.h"
#include "util/Cp932.h"
#include "util/ShiftJisText.h"

#include <QString>
#include <algorithm>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace rendo {

namespace {

// The information file that goes with the company database of a folder.
std::string IniFileOf(const std::string& folder)
{
    return JoinDataPath(folder, fs::path(Shared().CompanyDbFileName).replace_extension(".ini").string());
}

// The subfolders of a folder that hold a company database, in name order.
std::vector<std::string> MemberFolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kindError;
        if (!it->is_directory(kindError)) {
            continue;
        }
        const std::string name = it->path().filename().string();
        if (DM().DataFileExists(JoinDataPath(JoinDataPath(folder, name), Shared().CompanyDbFileName),
                                TConnectionMode::StandAlone)) {
            names.push_back(name);
        }
    }
    // The directory's own order differs between file systems; the members keep theirs.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TDataListRowRefresh::TDataListRowRefresh(TDataSentakuListCtl& list) : m_list(list) {}

void TDataListRowRefresh::WriteRow(TDataSentakuListCtl& list, TDataListRec& row)
{
    if (row.Gassan == TGassanKind::Member) {
        if (Shared().ConnectionMode == TConnectionMode::StandAlone) {
            list.UpdateDataListChildRecord(row, true);
        }
        return;
    }
    list.UpdateDataListRecord(row, 0, true);
}

void TDataListRowRefresh::ClearToFreeSlot(TDataListRec& row)
{
    const bool shared = row.NetDrive == 1;
    row.EntText.clear();
    row.DispName.clear();
    row.Shougou.clear();
    row.DataCode.clear();
    row.Nendo = 1;
    row.Kishu = 0;
    row.Kimatu = 0;
    row.PeriodText.clear();
    row.VerMajor = 0;
    row.VerMinor1 = 0;
    row.VerMinor2 = 0;
    row.VerText.clear();
    row.DataLock = 0;
    row.UpdateLock = 0;
    row.ReadOnly = 0;
    row.DataType = 0;
    row.CodeType = 0;
    row.Tantou = 0;
    row.Gassan = 0;
    row.Cloud = 0;
    if (shared) {
        row.EntText = ToCp932(QStringLiteral("空き領域"));
        row.DispName = row.EntText;
        row.KyoyuLock = 1;
    }
}

bool TDataListRowRefresh::Refresh(TDataSentakuRec& row)
{
    bool membersChanged = false;
    if (Shared().ConnectionMode == TConnectionMode::ClientServer) {
        refreshClientServer(row);
    } else {
        membersChanged = refreshStandAlone(row);
    }
    // A slot cleared here only lost its local working copy: the server's entry still describes
    // the data set kept there, so it is not overwritten with an empty slot.
    if (row.NetDrive == 1 && row.KyoyuLock == 1 && !DataSentakuModel::IsFreeSlot(row)) {
        writeToServerList(row);
    }
    return membersChanged;
}

void TDataListRowRefresh::refreshClientServer(TDataSentakuRec& row)
{
    const std::string& folder = row.LocalPath;
    if (!folder.empty() &&
        DM().DataFileExists(JoinDataPath(folder, Shared().CompanyDbFileName), TConnectionMode::ClientServer)) {
        TDataInfomation information;
        information.setMode(TConnectionMode::ClientServer);
        TDataInfomationRec info;
        information.ReadIniFile(Shared().DatabaseHost, folder, info);
        m_list.RecordFromDataInfo(info, row);
        WriteRow(m_list, row);
        TDataSentakuListCtl::NumberChildNames(row);
    } else if (!DataSentakuModel::IsFreeSlot(row)) {
        ClearToFreeSlot(row);
        row.Children.clear();
        WriteRow(m_list, row);
    }
}

bool TDataListRowRefresh::readFolder(TDataInfomation& information, const std::string& folder, TDataListRec& row,
                                     TDataInfomationRec& info)
{
    information.ReadIniFile(Shared().DatabaseHost, folder, info);
    TDataInfomationRec fromDatabase = info;
    if (!information.ReadDataInfo(folder, fromDatabase)) {
        return false;
    }
    // The status keys stay as the folder has them; the rest comes from the database.
    fromDatabase.Status = info.Status;
    fromDatabase.OpCode = info.OpCode;
    fromDatabase.OpName = info.OpName;
    fromDatabase.ShareStatus = info.ShareStatus;
    fromDatabase.ShareOpCode = info.ShareOpCode;
    fromDatabase.ShareOpName = info.ShareOpName;
    information.WriteIniValue(folder, "DATASTS", false, std::to_string(fromDatabase.UpdateLock), "UPDATE_LOCK");
    information.WriteIniValue(folder, "DATASTS", false, std::to_string(fromDatabase.ReadOnly), "READ_ONLY");
    information.WriteIniFile(folder, "DATAINFO", fromDatabase);
    m_list.RecordFromDataInfo(fromDatabase, row);
    return true;
}

bool TDataListRowRefresh::refreshStandAlone(TDataSentakuRec& row)
{
    const std::string folder = row.LocalPath;
    if (folder.empty() ||
        !DM().DataFileExists(JoinDataPath(folder, Shared().CompanyDbFileName), TConnectionMode::StandAlone)) {
        if (row.NetDrive == 0 && !folder.empty()) {
            // An information file without its database is stale.
            std::error_code ec;
            fs::remove(IniFileOf(folder), ec);
        }
        if (DataSentakuModel::IsFreeSlot(row)) {
            return false;
        }
        const bool hadMembers = !row.Children.empty();
        ClearToFreeSlot(row);
        row.Children.clear();
        m_list.DeleteDataListChildRecord(row, true, true);
        WriteRow(m_list, row);
        return hadMembers;
    }
    TDataInfomation information;
    information.setMode(TConnectionMode::StandAlone);
    TDataInfomationRec info;
    if (!readFolder(information, folder, row, info)) {
        return false;
    }
    WriteRow(m_list, row);
    TDataSentakuListCtl::NumberChildNames(row);
    const bool consolidated =
        row.Gassan == TGassanKind::Consolidated || row.Gassan == TGassanKind::ConsolidatedWithBranches;
    const bool here = row.NetDrive == 0 || row.KyoyuLock == 1;
    if (!consolidated || !here) {
        return false;
    }
    const bool damagedMember = std::any_of(row.Children.begin(), row.Children.end(),
                                           [](const TDataListRec& member) { return member.DataStatus == 1; });
    if (damagedMember) {
        // A consolidation over damaged data is not to be used: shown as damaged, kept as it is.
        row.DataStatus = 1;
        return false;
    }
    rebuildMembers(row);
    return true;
}

void TDataListRowRefresh::rebuildMembers(TDataSentakuRec& row)
{
    // Every member folder is read before the list changes, so that a failure leaves the old
    // member rows in place.
    TDataListArray members;
    bool damageFound = false;
    const std::vector<std::string> names = MemberFolderNames(row.LocalPath);
    for (std::size_t i = 0; i < names.size(); ++i) {
        TDataListRec& member = members.emplace_back();
        member.Rec = row.Rec;
        member.RowNo = static_cast<std::int32_t>(i + 1);
        member.GroupId = Shared().GroupId;
        member.Gassan = TGassanKind::Member;
        member.NetDrive = row.NetDrive;
        member.KyoyuLock = row.KyoyuLock;
        member.PasName = JoinDataPath(row.PasName, names[i]);
        SetLocalPath(member);
        const std::string folder = member.LocalPath;

        TDataInfomation information;
        information.setMode(TConnectionMode::StandAlone);
        TDataInfomationRec info;
        Shared().DataDamageFound = false;
        if (readFolder(information, folder, member, info)) {
            continue;
        }
        // What the folder's own information file still says, where it says anything.
        m_list.RecordFromDataInfo(info, member);
        member.Gassan = TGassanKind::Member;
        member.DataStatus = 1;
        if (TrimZenkaku(member.EntText).empty()) {
            member.EntText = ToCp932(QStringLiteral("破損データ"));
            member.DispName = member.EntText;
            member.Shougou = row.Shougou;
            member.Nendo = row.Nendo;
            member.Kishu = row.Kishu;
            member.Kimatu = row.Kimatu;
            member.PeriodText = row.PeriodText;
        }
        damageFound = damageFound || Shared().DataDamageFound;
    }

    TransactionScope scope(DM().IBTransactionDEF);
    m_list.DeleteDataListChildRecord(row, true, false);
    for (TDataListRec& member : members) {
        m_list.UpdateDataListChildRecord(member, false);
    }
    scope.commit();

    row.Children = std::move(members);
    TDataSentakuListCtl::NumberChildNames(row);
    if (damageFound) {
        row.DataStatus = 1;
    }
}

void TDataListRowRefresh::writeToServerList(const TDataListRec& row)
{
    try {
        m_list.UpdateServerDataListRecord(row, false);
    } catch (...) {
        // The server's list is a courtesy to the other computers; the local list stands.
    }
}

} // namespace rendo
