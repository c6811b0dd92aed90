#include "ExportRun.h"

#include "TEndCode.h"
#include "TerminationSignals.h"
#include "export/EDataExportError.h"
#include "export/ExportStopped.h"
#include "export/TComDataExport.h"
#include "export/TXmlSaveDoc.h"
#include "util/MessageService.h"
#include "util/ValueFormat.h"

#include <cstdint>
#include <exception>
#include <utility>

namespace rendo {

TExportRunOutcome RunExportToFile(TComDataExport& descriptor, const std::string& file, ExportRowProgress progress)
{
    std::uint64_t replaced = 0;
    // The progress may name what lives only as long as this run.
    struct ProgressScope
    {
        TComDataExport& descriptor;
        ~ProgressScope() { descriptor.SetRowProgress({}); }
    } progressScope{descriptor};
    descriptor.SetRowProgress(std::move(progress));
    // A request to end is taken between rows: a large register takes long enough to read and
    // write that waiting for its end would leave the program deaf to it.
    descriptor.SetStopCheck([] { return TerminationSignals::Received() != 0; });
    try {
        TXmlSaveDoc document(file, "1.0", "Shift_JIS");
        descriptor.SetSystemNode(document);
        descriptor.SetBasicNode(document);
        descriptor.WriteData(document);
        ExportStopped::ThrowIfRequested(descriptor.StopCheck());
        document.Save();
        replaced = document.ReplacedControlCharacters();
    } catch (const ExportStopped&) {
        return {TExportRunOutcome::Stopped, QString()};
    } catch (const EDataExportError& error) {
        const QString text = error.message() + QChar('\r') + error.detail() + QChar('\r');
        return {error.code() == EDataExportError::kNoAsset ? TExportRunOutcome::Notice : TExportRunOutcome::Error,
                text};
    } catch (const std::exception& error) {
        return {TExportRunOutcome::Unexpected, QString::fromUtf8(error.what())};
    }
    if (replaced > 0) {
        // The file differs from the data here; whoever reads it should know why.
        ShowMessage(MessageKind::Information,
                    QStringLiteral("会社名・科目名・資産名などに XML で使用できない制御文字が %1 文字あったため、"
                                   "空白に置き換えて出力しました。\r")
                        .arg(replaced));
    }
    return {TExportRunOutcome::Written, QString(), QString::fromStdString(file)};
}

QString RowCountText(std::size_t done, std::size_t total)
{
    return QStringLiteral("%1 / %2 件")
        .arg(QString::fromStdString(FormatThousands(static_cast<long long>(done))),
             QString::fromStdString(FormatThousands(static_cast<long long>(total))));
}

ExportRunReply ReplyToExportRun(const TExportRunOutcome& outcome, bool launched)
{
    ExportRunReply reply;
    switch (outcome.status) {
    case TExportRunOutcome::Written:
        if (!launched) {
            reply.Messages.emplace_back(MessageKind::Information,
                                        QStringLiteral("中間ファイルが作成されました。\r%1\r").arg(outcome.file));
        }
        reply.EndCode = 0;
        reply.Closes = true;
        break;
    case TExportRunOutcome::Notice:
        reply.Messages.emplace_back(MessageKind::Information, outcome.text);
        reply.EndCode = 1;
        break;
    case TExportRunOutcome::Error:
        reply.Messages.emplace_back(MessageKind::Error, outcome.text);
        reply.Messages.emplace_back(MessageKind::Error, QStringLiteral("中間ファイルの作成に失敗しました。\r"));
        reply.EndCode = 2;
        reply.Closes = true;
        break;
    case TExportRunOutcome::Unexpected:
        reply.Messages.emplace_back(MessageKind::Error, outcome.text);
        break;
    case TExportRunOutcome::Stopped:
        reply.EndCode = TEndCode::Cancelled;
        reply.Closes = true;
        break;
    }
    return reply;
}

} // namespace rendo
