#include "main/ExportRun.h"

#include "SharedSettingsGuard.h"
#include "data/SharedSettings.h"
#include "export/TComDataExport.h"
#include "export/TXmlSaveDoc.h"
#include "main/TerminationSignals.h"
#include "util/RecordingMessageService.h"

#include <QTemporaryDir>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <vector>

namespace rendo {
namespace {

// A descriptor whose DATA part holds one asset name.
class OneNameExport : public TComDataExport
{
public:
    using TComDataExport::TComDataExport;
    void WriteData(TXmlSaveDoc& document) override
    {
        document.AddTextNode(document.AddNode({}, "DATA"), "NAME", AssetName);
    }
    std::string AssetName;
};

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ExportRunTest, TheRunSaysWhenControlCharactersWereWrittenAsSpaces)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    QString error;
    const std::optional<MachineLayout> layout = MachineLayout::underRoot(root, &error);
    ASSERT_TRUE(layout) << error.toStdString();
    std::filesystem::create_directory(root + "/tmp");
    SharedSettingsGuard settings;
    Shared().TempFolder = root + "/tmp";

    OneNameExport descriptor("/opt/rendo/bin/mirabos-rendo", 1, root + "/out.xml",
                             TProductKeys{"SOFTWARE\\Stelko", "QuendraZaimu", "QuendraZaimu"}, TLinkKind(), *layout);
    descriptor.setWritesLinkSettings(false);
    RecordingMessageService messages;

    descriptor.AssetName = "Lathe";
    EXPECT_EQ(RunExportToFile(descriptor, root + "/clean.xml").status, TExportRunOutcome::Written);
    EXPECT_TRUE(messages.shown().empty()) << "nothing to say about a clean run";

    // One character or several: the run says how many.
    const struct
    {
        std::string name;
        const char* written;
        const char* said;
    } cases[] = {{std::string("Lathe\x01", 6) + "No.2", "<NAME>Lathe No.2</NAME>", "制御文字が 1 文字"},
                 {std::string("Lathe\x01\x1f", 7) + "No.2", "<NAME>Lathe  No.2</NAME>", "制御文字が 2 文字"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        messages.clear();
        descriptor.AssetName = c.name;
        EXPECT_EQ(RunExportToFile(descriptor, root + "/out.xml").status, TExportRunOutcome::Written);
        EXPECT_NE(readBytes(root + "/out.xml").find(c.written), std::string::npos);
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].kind, MessageKind::Information);
        EXPECT_TRUE(messages.shown()[0].text.contains(QString::fromUtf8(c.said)))
            << messages.shown()[0].text.toStdString();
    }
}

// A terminating signal that came while the rows were made stops the run before the file is saved:
// the earlier file stays, nothing is shown, and nothing is left beside it.
TEST(ExportRunTest, ATerminatingSignalStopsTheRunWithNoFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    QString error;
    const std::optional<MachineLayout> layout = MachineLayout::underRoot(root, &error);
    ASSERT_TRUE(layout) << error.toStdString();
    std::filesystem::create_directory(root + "/tmp");
    std::filesystem::create_directory(root + "/out");
    SharedSettingsGuard settings;
    Shared().TempFolder = root + "/tmp";
    const std::string out = root + "/out/out.xml";
    std::ofstream(out, std::ios::binary) << "earlier";

    OneNameExport descriptor("/opt/rendo/bin/mirabos-rendo", 1, out,
                             TProductKeys{"SOFTWARE\\Stelko", "QuendraZaimu", "QuendraZaimu"}, TLinkKind(), *layout);
    descriptor.setWritesLinkSettings(false);
    descriptor.AssetName = "Lathe";
    RecordingMessageService messages;
    ASSERT_TRUE(TerminationSignals::Install());
    std::raise(SIGTERM);
    const TExportRunOutcome outcome = RunExportToFile(descriptor, out);
    TerminationSignals::ResetForTests();

    EXPECT_EQ(outcome.status, TExportRunOutcome::Stopped);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(readBytes(out), "earlier");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root + "/out")) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"out.xml"});
    // Once the request is forgotten, the same run writes the file, and says which.
    const TExportRunOutcome written = RunExportToFile(descriptor, out);
    EXPECT_EQ(written.status, TExportRunOutcome::Written);
    EXPECT_EQ(written.file, QString::fromStdString(out));
}

// The wizard's answer to each outcome: which messages, which end code, and whether it closes.
TEST(ExportRunTest, TheWizardRepliesToEachOutcome)
{
    using Messages = std::vector<std::pair<MessageKind, QString>>;
    const QString detail = QStringLiteral("理由\r詳細\r");
    struct Case
    {
        TExportRunOutcome::Status status;
        bool launched;
        Messages messages;
        std::optional<int> endCode;
        bool closes;
    };
    const Case cases[] = {
        {TExportRunOutcome::Written,
         false,
         {{MessageKind::Information, QStringLiteral("中間ファイルが作成されました。\r/docs/連動.xml\r")}},
         0,
         true},
        {TExportRunOutcome::Written, true, {}, 0, true},
        {TExportRunOutcome::Notice, false, {{MessageKind::Information, detail}}, 1, false},
        {TExportRunOutcome::Error,
         true,
         {{MessageKind::Error, detail}, {MessageKind::Error, QStringLiteral("中間ファイルの作成に失敗しました。\r")}},
         2,
         true},
        {TExportRunOutcome::Unexpected, false, {{MessageKind::Error, detail}}, std::nullopt, false},
        {TExportRunOutcome::Stopped, false, {}, 1, true},
        {TExportRunOutcome::Stopped, true, {}, 1, true},
    };
    for (const Case& c : cases) {
        const ExportRunReply reply =
            ReplyToExportRun(TExportRunOutcome{c.status, detail, QStringLiteral("/docs/連動.xml")}, c.launched);
        EXPECT_EQ(reply.Messages, c.messages) << c.status << " launched " << c.launched;
        EXPECT_EQ(reply.EndCode, c.endCode) << c.status;
        EXPECT_EQ(reply.Closes, c.closes) << c.status;
    }
}

} // namespace
} // namespace rendo
