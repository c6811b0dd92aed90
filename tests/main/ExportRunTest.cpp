#include "main/ExportRun.h"

#include "SharedSettingsGuard.h"
#include "data/SharedSettings.h"
#include "export/TComDataExport.h"
#include "export/TXmlSaveDoc.h"
#include "util/RecordingMessageService.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>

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

    descriptor.AssetName = std::string("Lathe\x01\x1f", 7) + "No.2";
    EXPECT_EQ(RunExportToFile(descriptor, root + "/out.xml").status, TExportRunOutcome::Written);
    EXPECT_NE(readBytes(root + "/out.xml").find("<NAME>Lathe  No.2</NAME>"), std::string::npos);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, MessageKind::Information);
    EXPECT_TRUE(messages.shown()[0].text.contains(QStringLiteral("制御文字が 2 文字")))
        << messages.shown()[0].text.toStdString();
}

} // namespace
} // namespace rendo
