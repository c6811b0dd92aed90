// The folder checks of the data selection on a stand-alone computer: the data set's own status file
// decides whether a folder may be opened.

#include "selection/DataFolderChecks.h"
#include "SharedSettingsGuard.h"
#include "data/DataSetHolderLock.h"
#include "data/SharedSettings.h"
#include "data/TDM.h"
#include "data/TDataInfomation.h"
#include "util/RecordingMessageService.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

namespace rendo {
namespace {

class DataFolderChecksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        Shared().ConnectionMode = 0;
        Shared().DatabaseHost.clear();
        Shared().GroupId = 10000;
        Shared().OperatorCode = 100000023; // operator 23 of group 10000
        Shared().OperatorName = "TANAKA";
        Shared().DataDamageFound = false;
        m_module = std::make_unique<ScopedDataModule>();
        m_folder = m_dir.path().toStdString() + "/DATA/0007";
        std::filesystem::create_directories(m_folder);
        std::ofstream(m_folder + "/" + Shared().CompanyDbFileName) << "company";
    }
    void TearDown() override
    {
        m_module.reset();
        m_saved.restore();
    }
    void setStatus(int status)
    {
        TDataInfomation info;
        info.setMode(0);
        ASSERT_TRUE(info.SetDataStatus(m_folder, status));
    }

    QTemporaryDir m_dir;
    SharedSettingsGuard m_saved;
    RecordingMessageService m_messages;
    std::unique_ptr<ScopedDataModule> m_module;
    std::string m_folder;
};

TEST_F(DataFolderChecksTest, AFolderInUseIsRefusedWithTheStateBox)
{
    setStatus(2);
    DataSetHolderLock holder; // the program that has it open
    ASSERT_EQ(holder.acquire(m_folder), DataSetHolderLock::Result::Acquired);
    EXPECT_EQ(CheckDataAtPath(m_folder), -1);
    ASSERT_EQ(m_messages.shown().size(), 1u);
    const auto& box = m_messages.shown().front();
    EXPECT_EQ(box.kind, MessageKind::Error);
    const QStringList lines = box.text.split(QChar('\r'));
    EXPECT_EQ(lines.value(0), QStringLiteral("選択データの状態"));
    EXPECT_EQ(lines.value(2), QStringLiteral("　") + QString::fromStdString(m_folder));
    EXPECT_EQ(lines.value(5), QStringLiteral("　23")); // the operator code without its group
    EXPECT_EQ(lines.value(8), QStringLiteral("　TANAKA"));
    EXPECT_EQ(lines.value(10), QStringLiteral("このデータは使用中のため処理が行えません。"));
    EXPECT_EQ(lines.value(11),
              QStringLiteral("前回、異常終了した場合は情報ボタンを押してデータの状態を回復して下さい。"));

    // The state check alone hands the status back, and stays quiet when asked not to refuse.
    m_messages.clear();
    EXPECT_EQ(CheckDataFolderState(m_folder, true, false), 2);
    EXPECT_TRUE(m_messages.shown().empty());
}

TEST_F(DataFolderChecksTest, AFolderLeftInUseByAProgramThatDiedIsRecoveredWithANotice)
{
    setStatus(2);
    EXPECT_EQ(CheckDataAtPath(m_folder), 1);
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown().front().kind, MessageKind::Warning);
    EXPECT_TRUE(m_messages.shown().front().text.startsWith(
        QStringLiteral("前回このデータを使用中に終了したプログラムがあったため、データの状態を回復しました。")));
    EXPECT_EQ(CheckDataFolderState(m_folder, true, true), 1);
}

TEST_F(DataFolderChecksTest, AFreeFolderIsAcceptedAndAMissingDatabaseIsNot)
{
    setStatus(1);
    EXPECT_EQ(CheckDataAtPath(m_folder), 1);
    EXPECT_EQ(CheckDataAtPath("\x81\x40 "), -2);
    EXPECT_TRUE(m_messages.shown().empty());

    std::filesystem::remove(m_folder + "/" + Shared().CompanyDbFileName);
    EXPECT_EQ(CheckDataAtPath(m_folder), -1);
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown().front().kind, MessageKind::Warning);
    EXPECT_EQ(m_messages.shown().front().text, QStringLiteral("このフォルダには財務データがありません。\r"));
}

} // namespace
} // namespace rendo
