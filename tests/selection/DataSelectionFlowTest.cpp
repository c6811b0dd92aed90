// The decisions of the data selection without its window, on the sample installation (embedded
// engine): what a chosen row, a cancel, the data creation's launch, the details and the lock
// column come to for the states a data folder can be in.

#include "selection/DataSelectionFlow.h"
#include "DataListTestSupport.h"
#include "DemoRoot.h"
#include "data/DataSetChecks.h"
#include "data/DataSetHolderLock.h"
#include "data/SharedSettings.h"
#include "data/SysDef.h"
#include "data/TDM.h"
#include "data/TDataInfomation.h"
#include "demo/DemoCatalog.h"
#include "demo/DemoText.h"
#include "selection/TDataDetailsWriteBack.h"
#include "selection/TDataLockToggle.h"
#include "selection/TDataSentakuListCtl.h"
#include "util/Cp932.h"
#include "util/RecordingMessageService.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace rendo {
namespace {

// The full code of operator 10. The lock column of the list stores the short number, 10, not this
// code.
constexpr int kOperator = FullOperatorCode(10);

// Starts the sample installation for each test and loads its data list. The tests change status
// marks in real data folders of that installation, so what they change has to be put back before
// the next test looks at it.
class DataSelectionFlowTest : public ::testing::Test
{
protected:
    // The order counts: the installation must stand before the module connects to its database,
    // and the connection before the list is read. The hook gives the data check its damage test,
    // which the cases with a junk database depend on.
    void SetUp() override
    {
        ASSERT_TRUE(m_startup.Run());
        m_dm = std::make_unique<ScopedDataModule>();
        ASSERT_TRUE(DM().fnAccDefConnected("", 1));
        Shared().OperatorCode = kOperator;
        Shared().OperatorJobLevel = 9;
        ASSERT_TRUE(fnGetSysDef());
        TDM::SetDataCheckHook(CheckAccDatDamage);
        m_list = std::make_unique<TDataSentakuListCtl>();
        m_list->Execute(0, 1, std::string(), false);
    }
    void TearDown() override
    {
        // Statuses are put back first, while the module and the installation are still there.
        // setStatus does not add to m_statusToRestore for status 1, so the vector stays unchanged
        // while this loop walks it.
        for (const std::string& folder : m_statusToRestore) {
            setStatus(folder, 1);
        }
        m_list.reset();
        TDM::SetDataCheckHook(nullptr);
        m_dm.reset();
        m_startup.Restore();
    }

    // Returns a reference into the list's own result, so a change to it is seen by later calls
    // with the same code. An unknown code fails the test but still returns the first row, so the
    // result must not be empty.
    TDataSentakuRec& row(const char* code)
    {
        for (TDataSentakuRec& rec : m_list->Result()) {
            if (rec.DataCode == code) {
                return rec;
            }
        }
        ADD_FAILURE() << "no row " << code;
        return m_list->Result().front();
    }
    // The folder's status, put back to free after the test.
    void setStatus(const std::string& folder, int status)
    {
        TDataInfomation info;
        info.setMode(0);
        ASSERT_TRUE(info.SetDataStatus(folder, status));
        // Status 1 is free, the state that TearDown restores, so it needs no entry.
        if (status != 1) {
            m_statusToRestore.push_back(folder);
        }
    }
    // Reads the folder's information anew on each call, so it shows what was stored there and not
    // what a row in the list remembers.
    int statusOf(const std::string& folder)
    {
        TDataInfomation info;
        info.setMode(0);
        TDataInfomationRec rec;
        info.ReadIniFile(std::string(), folder, rec);
        return rec.Status;
    }
    // The defaults are the plain case: kind 3 goes on to examine the row, while the cases with
    // kind 0 come to nothing whatever the row holds.
    DataSelectionFlow flow(int kind = 3, bool autoShared = false) const
    {
        return DataSelectionFlow(TDataSession::Current(), kind, autoShared);
    }

    RecordingMessageService m_messages;
    DemoStartup m_startup;
    std::unique_ptr<ScopedDataModule> m_dm;
    std::unique_ptr<TDataSentakuListCtl> m_list;
    std::vector<std::string> m_statusToRestore;
    QTemporaryDir m_dir;
};

TEST_F(DataSelectionFlowTest, ChosenRowStatesGiveTheirOutcomes)
{
    // A folder whose company database is junk: the data check finds it damaged.
    const std::string junk = m_dir.path().toStdString() + "/junk";
    std::filesystem::create_directories(junk);
    // 4096 bytes of x make a file of the right name that is no database.
    std::ofstream(junk + "/vxacc.fdb") << std::string(4096, 'x');
    DataSetHolderLock holder; // another program has 0006 open
    // The holder lives until the end of the test, so 0006 stays held through all the cases. The
    // status is set to 2, in use, to match.
    ASSERT_EQ(holder.acquire(row("0006").LocalPath), DataSetHolderLock::Result::Acquired);
    setStatus(row("0006").LocalPath, 2);

    // Changes a copy, so the rows in the list keep their values for the other cases.
    auto with = [this](const char* code, const std::function<void(TDataListRec&)>& change) {
        TDataListRec rec = row(code);
        change(rec);
        return rec;
    };
    const TDataListRec good = row("0001");
    struct Case
    {
        const char* what;
        std::optional<TDataListRec> row;
        int kind;
        bool autoShared;
        TRowOutcome outcome;
        bool message;
    };
    // The two shared cases differ only in autoShared: without the automatic transfer the row is
    // reported as stored on the server, with it the row is chosen. A refusal is not always
    // announced: a slot without a folder is refused silently, while a folder without data shows a
    // message.
    const Case cases[] = {
        {"free data set", good, 3, false, TRowOutcome::Chosen, false},
        {"no row", std::nullopt, 3, false, TRowOutcome::Nothing, false},
        {"another kind of processing", good, 0, false, TRowOutcome::Nothing, false},
        {"shared, kept on the server", with("0002", [](TDataListRec& r) { r.NetDrive = 1, r.KyoyuLock = 0; }), 3, false,
         TRowOutcome::StoredOnServer, false},
        {"shared, fetched by the automatic transfer",
         with("0002", [](TDataListRec& r) { r.NetDrive = 1, r.KyoyuLock = 0; }), 3, true, TRowOutcome::Chosen, false},
        {"in use by another program", row("0006"), 3, false, TRowOutcome::Refused, true},
        {"a free slot without a folder", with("0001", [](TDataListRec& r) { r.LocalPath.clear(); }), 3, false,
         TRowOutcome::Refused, false},
        {"a folder without data", with("0001", [&](TDataListRec& r) { r.LocalPath = m_dir.path().toStdString(); }), 3,
         false, TRowOutcome::Refused, true},
        {"damaged", with("0001", [&](TDataListRec& r) { r.LocalPath = junk; }), 3, false, TRowOutcome::Damaged, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_messages.clear();
        // Set before each choice so that a leftover mark is there to be cleared. After the call
        // the flag may be true only if this very row was found damaged.
        Shared().DataDamageFound = true;
        const TRowChoice choice = flow(c.kind, c.autoShared).ChooseRow(c.row ? &*c.row : nullptr);
        EXPECT_EQ(choice.Outcome, c.outcome);
        EXPECT_EQ(!m_messages.shown().empty(), c.message);
        EXPECT_EQ(Shared().DataDamageFound, c.outcome == TRowOutcome::Damaged) << "every choice clears the flag";
        // A chosen row hands over two paths: the folder to work in and the one registered in the
        // list. An outcome other than Chosen must leave the current path empty.
        if (c.outcome == TRowOutcome::Chosen) {
            EXPECT_EQ(choice.Paths.CurrentDataPath, c.row->LocalPath);
            EXPECT_EQ(choice.Paths.RegisteredDataPath, c.row->PasName);
        } else {
            EXPECT_TRUE(choice.Paths.CurrentDataPath.empty());
        }
    }
    // Status 10 is the damaged mark. The flow wrote it into the folder itself, since nothing in
    // this test sets it for junk.
    EXPECT_EQ(statusOf(junk), 10) << "the check marks the damaged data";
}

TEST_F(DataSelectionFlowTest, CancelFallsBackOnThePreviousDataWhileItCanBeUsed)
{
    const std::string good = row("0007").LocalPath;
    DataSetHolderLock holder;
    ASSERT_EQ(holder.acquire(row("0006").LocalPath), DataSetHolderLock::Result::Acquired);
    setStatus(row("0006").LocalPath, 2);
    struct Case
    {
        const char* what;
        std::string previous;
        int kind;
        TCancelOutcome outcome;
        std::string path;
        bool message;
    };
    // A previous folder that is gone gets its own outcome, PreviousDeleted, and one in use comes
    // to Nothing with a message. The kept path is returned without its trailing separator, as good
    // + "/" gives good.
    const Case cases[] = {
        {"still there, spelled with a separator", good + "/", 3, TCancelOutcome::KeepPrevious, good, false},
        {"deleted", m_dir.path().toStdString() + "/0099", 3, TCancelOutcome::PreviousDeleted, "", false},
        {"none", "", 3, TCancelOutcome::Nothing, "", false},
        {"in use by another program", row("0006").LocalPath, 3, TCancelOutcome::Nothing, "", true},
        {"another kind of processing", good, 0, TCancelOutcome::Nothing, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_messages.clear();
        const TCancelFallback fallback = flow(c.kind).CancelFallback(c.previous);
        EXPECT_EQ(fallback.Outcome, c.outcome);
        EXPECT_EQ(fallback.Paths.CurrentDataPath, c.path);
        // The fallback knows the previous data only by its folder, so the registered path stays
        // empty even when that data is kept.
        EXPECT_TRUE(fallback.Paths.RegisteredDataPath.empty());
        EXPECT_EQ(!m_messages.shown().empty(), c.message);
    }
}

TEST_F(DataSelectionFlowTest, CreationMarksTheFolderAndFreesItWhenNothingWasCreated)
{
    const std::string folder = row("0005").LocalPath;
    // A choice that waits for creation already carries both paths; they are handed on once the
    // data exists.
    const TRowChoice pending{TRowOutcome::NeedsCreation, {folder, "REGISTERED"}};
    const DataSelectionFlow selection = flow();
    // Entered by hand because BeginCreation sets the status itself and not through setStatus.
    // Without the entry the folder would stay marked for the tests that follow.
    m_statusToRestore.push_back(folder);

    // The launch text holds the folder, the Rec and the handle, parted by carriage returns. The
    // folder is kept in CP932 and has to be converted before it goes into a QString.
    EXPECT_EQ(selection.BeginCreation(pending, 5, 77),
              QStringLiteral("DataPath=%1\rDataListRec=5\rPHandle=77").arg(FromCp932(folder)));
    // 9 is the status for data being newly created. Giving up the creation must take it back to 1,
    // or the slot would stay blocked.
    EXPECT_EQ(statusOf(folder), 9);
    const TRowChoice abandoned = selection.CreationFinished(pending, false);
    EXPECT_EQ(abandoned.Outcome, TRowOutcome::Nothing);
    EXPECT_TRUE(abandoned.Paths.CurrentDataPath.empty());
    EXPECT_EQ(statusOf(folder), 1);

    // The second round starts from the freed folder and ends in success: the pending choice turns
    // into Chosen with its paths unchanged.
    selection.BeginCreation(pending, 5, 77);
    const TRowChoice created = selection.CreationFinished(pending, true);
    EXPECT_EQ(created.Outcome, TRowOutcome::Chosen);
    EXPECT_EQ(created.Paths.CurrentDataPath, folder);
    EXPECT_EQ(created.Paths.RegisteredDataPath, "REGISTERED");
}

TEST_F(DataSelectionFlowTest, DetailsAreWrittenBackOnlyWhereTheStatusAllows)
{
    struct Case
    {
        const char* what;
        int status;
        bool clearStatus;
        bool rebuilt;
        bool nameWritten;
        int statusAfter;
    };
    // Status 4 keeps the new name out. Clearing the status in the same answer frees the folder but
    // still does not let the name through. Rebuilt data is what Apply reports back with true.
    const Case cases[] = {
        {"free", 1, false, false, true, 1},
        {"being saved", 4, false, false, false, 4},
        {"being saved, status cleared", 4, true, false, false, 1},
        {"free, rebuilt", 1, false, true, true, 1},
    };
    const std::string folder = row("0002").LocalPath;
    const std::string original = row("0002").EntText;
    const std::string listName = "SELECT ENTTEXT FROM DATALIST WHERE REC=" + std::to_string(row("0002").Rec);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setStatus(folder, c.status);
        TDataSentakuRec& rec = row("0002");
        // The row is set afresh for each case. Lock 7 and mark 1 are there to show a change: the
        // lock drops to 0 only with a cleared status, the mark only after a rebuild.
        rec.EntText = original;
        rec.DataLock = 7;
        rec.DataStatus = 1;
        TDataDetailsAnswer answer;
        answer.DisplayName = Sjis("新しい名前");
        answer.UpdateLock = 1;
        answer.ClearStatus = c.clearStatus;
        answer.Rebuilt = c.rebuilt;
        TDataInfomation information;
        information.setMode(0);
        // The answer carries the folder's information as it stood before Apply, so its status is
        // the one set for this case.
        information.ReadIniFile(std::string(), folder, answer.Info);

        TDataDetailsWriteBack writeBack(*m_list, TDataSession::Current());
        EXPECT_EQ(writeBack.Apply(rec, -1, folder, answer), c.rebuilt);
        const std::string expected = c.nameWritten ? answer.DisplayName : original;
        EXPECT_EQ(rec.EntText, expected);
        EXPECT_EQ(rec.DispName == answer.DisplayName, c.nameWritten);
        EXPECT_EQ(rec.DataLock, c.clearStatus ? 0 : 7);
        EXPECT_EQ(rec.DataStatus, c.rebuilt ? 0 : 1);
        // The name has to arrive in three places or in none: the row in memory, the folder's
        // information and the DATALIST table. UpdateLock goes the same way as the name.
        TDataInfomationRec info;
        information.ReadIniFile(std::string(), folder, info);
        EXPECT_EQ(info.DataListName == answer.DisplayName, c.nameWritten);
        EXPECT_EQ(info.UpdateLock, c.nameWritten ? 1 : 0);
        EXPECT_EQ(info.Status, c.statusAfter);
        EXPECT_EQ(SqlColumn(listName).at(0) == answer.DisplayName, c.nameWritten);

        // Back as it was for the next case.
        rec.EntText = original;
        rec.UpdateLock = 0;
        // The folder must be free before the second Apply, since under status 4 the original name
        // would not be written back either.
        setStatus(folder, 1);
        answer.DisplayName = original;
        answer.UpdateLock = 0;
        answer.ClearStatus = false;
        writeBack.Apply(rec, -1, folder, answer);
    }
}

// Clearing a damaged mark in the details validates the company database first: a sound one is
// free again and its row no longer red, a damaged one keeps both marks. Another status is cleared
// without a check, whatever the database holds.
TEST_F(DataSelectionFlowTest, ADamagedMarkIsClearedOnlyOnceTheDatabaseValidates)
{
    struct Case
    {
        const char* what;
        int status;
        bool junkDatabase;
        int statusAfter;
        int markAfter;
        QString lastMessage;
    };
    // The third case has a junk database too, yet status 4 is cleared without a message. The row's
    // damage mark stays at 1 there, because it is taken off only when a damaged status is cleared.
    const Case cases[] = {
        {"damaged, database sound again", 10, false, 1, 0,
         QStringLiteral("データ検証で問題がなかったため、破損の状態をクリアしました。")},
        {"damaged, database still damaged", 10, true, 10, 1, QStringLiteral("破損の状態はクリアしませんでした。")},
        {"being saved", 4, true, 1, 1, QString()},
    };
    const std::string folder = row("0002").LocalPath;
    const std::string database = folder + "/vxacc.fdb";
    const std::string kept = m_dir.path().toStdString() + "/vxacc.fdb";
    const std::string markOf = "SELECT DATA_STATUS FROM DATALIST WHERE REC=" + std::to_string(row("0002").Rec);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_messages.clear();
        // The real database is moved aside and junk takes its name, so that validation of the
        // folder must fail.
        if (c.junkDatabase) {
            std::filesystem::rename(database, kept);
            std::ofstream(database) << std::string(4096, 'x');
        }
        setStatus(folder, c.status);
        // The damage mark is kept in the table as well as in the row, so both are set to 1 and
        // both are compared afterwards.
        RunSql("UPDATE DATALIST SET DATA_STATUS=1 WHERE REC=" + std::to_string(row("0002").Rec));
        TDataSentakuRec& rec = row("0002");
        rec.DataStatus = 1;
        rec.DataLock = 7;
        TDataDetailsAnswer answer;
        answer.DisplayName = rec.EntText;
        answer.ClearStatus = true;
        TDataInfomation information;
        information.setMode(0);
        information.ReadIniFile(std::string(), folder, answer.Info);

        TDataDetailsWriteBack writeBack(*m_list, TDataSession::Current());
        writeBack.Apply(rec, -1, folder, answer);
        EXPECT_EQ(statusOf(folder), c.statusAfter);
        EXPECT_EQ(SqlColumn(markOf).at(0), std::to_string(c.markAfter));
        EXPECT_EQ(rec.DataStatus, c.markAfter);
        // The row's lock is dropped only if the folder became free; while the damaged status
        // stands, 7 is left.
        EXPECT_EQ(rec.DataLock, c.statusAfter == 1 ? 0 : 7);
        if (c.lastMessage.isEmpty()) {
            EXPECT_TRUE(m_messages.shown().empty());
        } else {
            ASSERT_FALSE(m_messages.shown().empty());
            // Only the beginning is compared, because the message goes on with the data folder,
            // which depends on where the sample installation lies.
            EXPECT_TRUE(
                m_messages.shown().back().text.startsWith(c.lastMessage + QStringLiteral("\r【データフォルダ】")))
                << m_messages.shown().back().text.toStdString();
        }
        // The rename puts the real database back over the junk file. It comes before the next
        // case, which may need a sound database.
        if (c.junkDatabase) {
            std::filesystem::rename(kept, database);
        }
        setStatus(folder, 1);
    }
    RunSql("UPDATE DATALIST SET DATA_STATUS=0 WHERE REC=" + std::to_string(row("0002").Rec));
}

TEST_F(DataSelectionFlowTest, LockColumnLocksForTheOperatorAndRefusesOthersLocks)
{
    const std::string folder = row("0001").LocalPath;
    const std::string lockOf = "SELECT DATALOCK FROM DATALIST WHERE REC=" + std::to_string(row("0001").Rec);
    TDataLockToggle lock(*m_list, TDataSession::Current());
    struct Case
    {
        const char* what;
        std::function<void()> before;
        int dataLock;
        TLockOutcome outcome;
        int statusAfter;
        int dataLockAfter;
    };
    // The cases run on one folder and build on each other. The first leaves it locked with status
    // 3, the second needs that lock to take it off, and the third needs the folder free again.
    // There the list says 5 but the folder has no lock, so the toggle leaves both as they are.
    const Case cases[] = {
        {"free: locked for operator 10", [] {}, 0, TLockOutcome::Locked, 3, 10},
        {"own lock: taken off", [] {}, 10, TLockOutcome::Unlocked, 1, 0},
        {"listed as locked, folder free: nothing", [] {}, 5, TLockOutcome::Nothing, 1, 5},
        {"locked by operator 5: refused",
         [&] {
             // The status is stored under the operator of the moment, so operator 5 is put in
             // place for this one write. The own code must be back before Toggle, or the lock
             // would count as the operator's own.
             Shared().OperatorCode = FullOperatorCode(5);
             setStatus(folder, 3);
             Shared().OperatorCode = kOperator;
         },
         5, TLockOutcome::RefusedOtherOperator, 3, 5},
        {"being saved: refused", [&] { setStatus(folder, 4); }, 0, TLockOutcome::RefusedStatus, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        TDataSentakuRec& rec = row("0001");
        // What the list shows is set apart from the folder's status, so a case can make the two
        // disagree.
        rec.DataLock = c.dataLock;
        const TLockResult result = lock.Toggle(rec);
        EXPECT_EQ(result.Outcome, c.outcome);
        EXPECT_EQ(statusOf(folder), c.statusAfter);
        EXPECT_EQ(rec.DataLock, c.dataLockAfter);
        // The table is compared only after a lock was set or taken off; the other outcomes change
        // nothing in the row.
        if (c.outcome == TLockOutcome::Locked || c.outcome == TLockOutcome::Unlocked) {
            EXPECT_EQ(SqlColumn(lockOf).at(0), std::to_string(c.dataLockAfter));
        }
        if (c.outcome == TLockOutcome::RefusedOtherOperator) {
            // The result names the holder of the lock, so the caller can tell who has the data.
            EXPECT_EQ(result.Info.OpCode, FullOperatorCode(5));
        }
        if (c.outcome == TLockOutcome::RefusedStatus) {
            EXPECT_EQ(result.Status, 4);
            // Frees the folder from status 4, which the refused toggle left in place.
            setStatus(folder, 1);
        }
    }
}

} // namespace
} // namespace rendo
