#include "TDataSetOpener.h"

#include "data/AccInfo.h"
#include "data/DataPaths.h"
#include "data/DataSetChecks.h"
#include "data/SharedSettings.h"
#include "data/TDM.h"
#include "export/TComDataExport.h"
#include "selection/DataFolderChecks.h"
#include "selection/TDataSentakuListCtl.h"
#include "shell/DataSetOpening.h"
#include "ui/ProgressRunner.h"
#include "ui/SyoriRegistry.h"
#include "ui/TxAnimeProgressDialog.h"
#include "util/Cp932.h"
#include "util/EventWait.h"
#include "util/MessageService.h"
#include "util/ShiftJisText.h"
#include "util/TMessage2InfoRec.h"

#include <QCoreApplication>
#include <filesystem>
#include <stdexcept>

namespace rendo {
namespace {

const QString kProcessName = QStringLiteral("QmDataSenkaku");
const QString kConnectFailed = QStringLiteral("データの接続に失敗しました。");
const QString kChooseAnother = QStringLiteral("データ選択画面を開き、別のデータを選択しますか？");

bool Stops(int answer)
{
    return answer >= 1 && answer <= 9;
}

// Lets the database client settle after a connection closed, as the next connection expects.
void Settle()
{
    WaitMs(100);
    QCoreApplication::processEvents();
}

void PrepareProgress(TxAnimeProgressDialog& progress, const QString& caption, const QString& text)
{
    progress.SetCaption(caption);
    progress.SetInfoLabel(text);
    progress.SetAviFile(QString::fromStdString(ProgressClipFile()));
    progress.SetCancelBtnShow(false);
}

// The transfer to and from the shared server belongs to the data communication feature, which
// this system does not have: storing always fails with this text.
[[noreturn]] void StoreOnSharedServer(const std::string&, const std::string&)
{
    throw std::runtime_error("共有データの送信は、このプログラムでは行えません。");
}

} // namespace

TDataSetOpener::TDataSetOpener(const TComDataExport& descriptor, TxAnimeProgressDialog& progress, QWidget* owner)
    : m_descriptor(descriptor), m_progress(progress), m_owner(owner)
{
}

QString TDataSetOpener::SelectionParameters(int style, const std::string& dataVersionMajor)
{
    QStringList lines{QStringLiteral("SyoriType=%1").arg(3), QStringLiteral("JyokenSet=1")};
    if (style == 1) {
        lines << QStringLiteral("DataType=%1").arg(-13) << QStringLiteral("CodeType=%1").arg(0);
    } else if (style == 2) {
        lines << QStringLiteral("DataType=%1").arg(2) << QStringLiteral("CodeType=%1").arg(0);
    }
    lines << QStringLiteral("DataVerMajor=%1").arg(QString::fromStdString(dataVersionMajor));
    return lines.join(QChar('\r'));
}

bool TDataSetOpener::ConfirmChooseAgain(const QStringList& lines)
{
    TMessage2InfoRec info;
    InitMessage2Info(3, info);
    info.Buttons = Message2Bit(Message2Button::OK) | Message2Bit(Message2Button::Cancel);
    for (int i = 0; i < lines.size() && i < static_cast<int>(info.Lines.size()); ++i) {
        info.Lines[static_cast<std::size_t>(i)].Text = lines.at(i);
    }
    return ShowMessage2(info) == mrOk;
}

void TDataSetOpener::Inform(const QStringList& lines)
{
    TMessage2InfoRec info;
    InitMessage2Info(2, info);
    for (int i = 0; i < lines.size() && i < static_cast<int>(info.Lines.size()); ++i) {
        info.Lines[static_cast<std::size_t>(i)].Text = lines.at(i);
    }
    ShowMessage2(info);
}

void TDataSetOpener::CloseIfConnected()
{
    if (DM().IBDatabaseDAT.isConnected()) {
        DM().fnAccDatClose(std::string(), 1, 0);
    }
}

bool TDataSetOpener::Finish(bool success)
{
    if (!success && m_openedOnce) {
        LeavingStep();
    }
    return success;
}

bool TDataSetOpener::OpenDataSet()
{
    const QString parameters =
        SelectionParameters(m_descriptor.SelectionParameterStyle(), m_descriptor.DataVersionMajor());
    std::string& path = Shared().CurrentDataPath;
    bool success = false;
    for (;;) {
        if (m_openedOnce) {
            CloseIfConnected();
            m_dataConnected = false;
            LeavingStep();
        }
        for (;;) {
            if (StartSyori(kProcessName, 1, parameters) == 1) {
                success = true;
            } else if (m_openedOnce) {
                // Cancelled: the data set opened before is opened again.
                success = true;
                path = m_lastOpenedPath;
            } else {
                success = false;
                m_lastOpenedPath.clear();
                path.clear();
            }
            if (path.empty()) {
                return Finish(success);
            }
            const bool quick = DM().fnAccDatConnected(Shared().DatabaseHost, path, 1) && fnGetAccInfo();
            if (quick) {
                if (EnteringStep()) {
                    break;
                }
                path = m_lastOpenedPath;
                continue;
            }
            // Never leave the failed data set marked as in use while the user chooses again.
            CloseIfConnected();
            if (!ConfirmChooseAgain({kConnectFailed, kChooseAnother})) {
                return Finish(false);
            }
        }
        m_openedOnce = true;

        PrepareProgress(m_progress, QStringLiteral("接続中"), QStringLiteral("会計データに接続中です…"));
        const std::string required = m_descriptor.RequiredVersion();
        const TDataSetOpenResult opened =
            RunWithProgress(m_progress, m_owner, [&required] { return OpenCheckedDataSet(required); });
        if (opened.Opened) {
            m_lastOpenedPath = path;
            m_dataConnected = true;
            return Finish(true);
        }
        m_dataConnected = false;
        const bool again = ConfirmChooseAgain(opened.Refusal);
        if (!opened.ConnectFailed) {
            m_lastOpenedPath = path;
        }
        if (!again) {
            return Finish(false);
        }
    }
}

bool TDataSetOpener::EnteringStep()
{
    CloseIfConnected();
    m_dataConnected = false;
    const std::string& path = Shared().CurrentDataPath;
    if (Shared().ConnectionMode == TConnectionMode::StandAlone && !path.empty()) {
        const std::optional<TSharedPathState> shared = StandAloneSharedState(path);
        if (!shared) {
            Inform({QStringLiteral("共有データパスの変換に失敗しました。データ選択画面を開きます。")});
            return false;
        }
        if (shared->NetDrive == 1 && shared->KyoyuLock == 0) {
            if (!Shared().AutoSharedTransfer) {
                Inform({QStringLiteral("このデータは共有取得が行われていません。データ選択画面を開きます。")});
                return false;
            }
            // Fetching from the shared server is the data communication feature's, which this
            // system does not have: the fetch fails as when the server cannot be reached.
            Inform({QStringLiteral("共有サーバーが起動していない、接続が切断されている または "
                                   "共有サーバー上のデータ領域が削除された可能性があります。"),
                    QStringLiteral("共有データパス: ") + FromCp932(shared->SharePath)});
            return false;
        }
    }
    if (Stops(CloudShareReceive())) {
        return false;
    }
    CloseIfConnected();
    Settle();
    return true;
}

void TDataSetOpener::LeavingStep()
{
    CloseIfConnected();
    m_dataConnected = false;
    if (!Stops(CloudShareSend())) {
        AutoStoreSharedData();
    }
    CloseIfConnected();
    Settle();
}

int TDataSetOpener::CloudShareReceive()
{
    return 0;
}

int TDataSetOpener::CloudShareSend()
{
    return 0;
}

void TDataSetOpener::CloseAtExit()
{
    if (!m_dataConnected || TrimBlanks(Shared().CurrentDataPath).empty()) {
        return;
    }
    const int answer = CloudShareSend();
    rendo::CloseDown(true, false);
    m_dataConnected = false;
    if (answer < 1 || answer > 9) {
        AutoStoreSharedData();
    }
}

void TDataSetOpener::AutoStoreSharedData()
{
    const std::string path = Shared().CurrentDataPath;
    if (Shared().ConnectionMode != TConnectionMode::StandAlone || path.empty() || Shared().DataDamageFound ||
        !Shared().AutoSharedTransfer) {
        return;
    }
    const std::optional<TSharedPathState> shared = StandAloneSharedState(path);
    if (!shared) {
        Inform({QStringLiteral("共有データパスの変換に失敗しました。共有データの自動保管は行えませんでした。")});
        return;
    }
    if (shared->NetDrive != 1 || shared->KyoyuLock != 1) {
        return;
    }
    const std::string& sharePath = shared->SharePath;
    TDataSentakuListCtl list;
    list.setConnectionMode(0);
    list.SetDataPlace(Shared().CurrentDataPlace);
    try {
        PrepareProgress(m_progress, QStringLiteral("共有データ送信中"), QStringLiteral("共有データへ送信中…"));
        const bool intact = RunWithProgress(m_progress, m_owner, [&] {
            std::vector<std::string> paths{path};
            list.Execute(0, 1, std::string(), false);
            const int rec = list.FindRecByPath(sharePath);
            for (const TDataListRec& child : list.ChildResult()) {
                if (rec != 0 && child.Rec == rec) {
                    paths.push_back(child.LocalPath);
                }
            }
            for (const std::string& each : paths) {
                if (RunDataCheck(Shared().DatabaseHost, each, 1, 1) == 0) {
                    return false;
                }
            }
            return true;
        });
        if (!intact) {
            Inform(
                {QStringLiteral("合算・分散データに破損したデータが存在するため、共有データの自動保管を中止します。"),
                 QStringLiteral("データのバックアップを行っている場合は、適正な方法で破損前の状態へ戻して下さい。")});
            return;
        }
        StoreOnSharedServer(path, sharePath);
    } catch (const std::exception& error) {
        ShowMessage(MessageKind::Warning, QString::fromUtf8(error.what()));
    }
}

} // namespace rendo
