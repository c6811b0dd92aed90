#pragma once

#include "TConnectionMode.h"
#include "TDataInfomationRec.h"
#include "TDataSession.h"
#include "TSeihinVersionList.h"
#include "util/IniFile.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace rendo {

class FbStatement;

// The information of one data folder: read from its company database, kept in the folder's
// "vxacc.ini" in stand-alone mode, and in the other modes derived from the data list of the
// system database. The mode is the connection mode under which it works (0 after creation,
// set by the owner, normally to the session's connection mode); the file is written only in
// mode 0 and modes above 2.
//
// The session's values (group, operator, connection mode, host) are those it was made with, or
// set since: the operator in the status keys, the group of the data list lookup, the host of
// the connections made here, and the mode that rules out cloud sharing.
class TDataInfomation
{
public:
    // Without a session: the session of this process now (TDataSession::Current()). Without
    // versions: the built-in product versions only (edition kind and major version of
    // Shared()); the shell passes the list with the installed versions.
    TDataInfomation();
    explicit TDataInfomation(TSeihinVersionList versions);
    explicit TDataInfomation(TDataSession session);
    TDataInfomation(TDataSession session, TSeihinVersionList versions);

    int mode() const { return m_mode; }
    void setMode(int mode) { m_mode = mode; }
    const TDataSession& session() const { return m_session; }
    // For an owner that outlives a log-on.
    void setSession(TDataSession session) { m_session = std::move(session); }
    const TDataInfomationRec& record() const { return m_rec; }
    TSeihinVersionList& versions() { return m_versions; }

    // Fills rec from the connected (or connected here) company database; true when filled.
    // A dynamic SQL error (an older layout lacking a column) passes to the caller as
    // EFirebirdError, rec keeping what was read before it; other errors are reported; false.
    // A connection made here is ended again.
    bool GetDataInfoRec(TDataInfomationRec& rec);
    // The dynamic SQL error of GetDataInfoRec passes on (after the close).
    bool ReadDataInfo(const std::string& path, TDataInfomationRec& rec);
    // 1 when rec was filled (or left at its defaults), 0 when the folder has neither database
    // nor information file. The dynamic SQL error of GetDataInfoRec passes on.
    int ReadIniFile(const std::string& host, const std::string& path, TDataInfomationRec& rec);
    // section empty: both sections. Each write replaces the file as a whole, so a failed one
    // leaves the earlier file; false then, and false in modes 1 and 2 (nothing written).
    bool WriteIniFile(const std::string& path, const std::string& section, const TDataInfomationRec& rec);
    bool WriteIniValue(const std::string& path, const std::string& section, bool deleteKey, const std::string& value,
                       const std::string& key);
    // STATUS with the operator of this process; status 1 removes the operator keys.
    bool SetDataStatus(const std::string& path, int status);
    // SHARE_STATUS with SHARE_OPCODE and SHARE_OPERATOR likewise.
    bool SetShareStatus(const std::string& path, int status);
    // True when the share status had to be changed.
    bool SetShareState(const std::string& path, int shareStatus);
    void RefreshDataInfo(const std::string& path, const std::string& section);
    void UpdateDataInfomation(const std::string& host, const std::string& path, const TDataInfomationRec& rec);
    bool IsDataSiyouKengen(const std::string& path);
    bool IsDataPasswordAuth(const std::string& path);
    // 1 success, 0 failure, 255 nothing to do.
    int CopyDataToShare(const std::string& sharedFolder, const std::string& workFolder, bool quiet);
    int CopyDataFromShare(const std::string& sharedFolder, const std::string& workFolder, bool quiet);
    std::string GetSeihinVersionName(std::int32_t major, std::int32_t minor1) const;

    // The name of the information file of a data folder.
    static constexpr const char* kIniFileName = "vxacc.ini";

private:
    bool writesFile() const { return m_mode == TConnectionMode::StandAlone || m_mode > TConnectionMode::Third; }
    int readFromDataList(const std::string& host, const std::string& path, TDataInfomationRec& rec);
    bool readLock(const std::string& table, const std::string& path, TDataInfomationRec& rec);
    // The parts of GetDataInfoRec, in the connected company database's transaction.
    void readSummary(TDataInfomationRec& rec);
    void readBasics(FbStatement& query, TDataInfomationRec& rec);
    void readOptions(FbStatement& query, TDataInfomationRec& rec);
    int readFromFile(const std::string& host, const std::string& path, TDataInfomationRec& rec);
    bool setStatusKeys(const std::string& path, int status, const char* statusKey, const char* codeKey,
                       const char* nameKey);
    // Applies changes to the folder's information file as one replacement of the file.
    bool editIniFile(const std::string& path, const std::vector<IniFile::Change>& changes);
    bool copyDatabaseFiles(const std::string& fromFolder, const std::string& toFolder);

    TDataSession m_session;
    int m_mode = 0;
    TDataInfomationRec m_rec;
    TSeihinVersionList m_versions;
};

} // namespace rendo
