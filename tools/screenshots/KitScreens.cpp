#include "KitScreens.h"

#include "ScreenshotWriter.h"

#include "calendar/DateCalc.h"
#include "ui/QtInputService.h"
#include "ui/QtMessageService.h"
#include "ui/TxAnimeProgressDialog.h"
#include "ui/TxKikanPanel16.h"
#include "ui/TxWizard.h"
#include "util/TMessage2InfoRec.h"

#include <QApplication>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace rendo {
namespace {

void StandardMessages(ScreenshotWriter& writer)
{
    writer.SaveModal(QStringLiteral("message-information"), [] {
        ShowMessage(MessageKind::Information, QStringLiteral("中間ファイルを作成しました。"), mbOK);
    });
    writer.SaveModal(QStringLiteral("message-warning"), [] {
        ShowMessage(MessageKind::Warning, QStringLiteral("中間ファイル名を入力して下さい。"), mbOK);
    });
    writer.SaveModal(QStringLiteral("message-error"), [] {
        ShowMessage(MessageKind::Error,
                    QStringLiteral("アプリケーションの設定ファイル(AppInfo.ini)が見つかりませんでした。\r"
                                   "アプリケーションを強制終了します。"),
                    mbOK);
    });
    writer.SaveModal(QStringLiteral("message-confirmation"), [] {
        ShowMessage(MessageKind::Confirmation, QStringLiteral("連動ﾃﾞｰﾀの作成を中止しますか？"), mbYes | mbNo);
    });
}

void StructuredMessages(ScreenshotWriter& writer)
{
    writer.SaveModal(QStringLiteral("message2-confirmation"), [] {
        TMessage2InfoRec info;
        InitMessage2Info(3, info);
        info.Lines[0].Text = QStringLiteral("選択したデータを開きます。");
        info.Lines[1].Text = QStringLiteral("よろしいですか？");
        ShowMessage2(info);
    });
    writer.SaveModal(QStringLiteral("message2-predefined-4113"), [] {
        TMessage2InfoRec info;
        info.MessageNo = 4113;
        ShowMessage2(info);
    });
    writer.SaveModal(QStringLiteral("message2-colours-links-consent"), [] {
        TMessage2InfoRec info;
        InitMessage2Info(0, info);
        info.Buttons =
            Message2Bit(Message2Button::Yes) | Message2Bit(Message2Button::No) | Message2Bit(Message2Button::Cancel);
        info.ButtonCaptions[0] = QStringLiteral("データを共有する(&Y)");
        info.Lines[0].Text = QStringLiteral("このデータは他のコンピュータで使用中です。");
        info.Lines[1].Text = QStringLiteral("※ 共有を解除すると、他のコンピュータの変更は失われます。");
        info.Lines[1].Color = clRed;
        info.Lines[2].Text = QStringLiteral("詳しくはサポートのページをご覧下さい。");
        info.Lines[2].Link = QStringLiteral("https://support.example.invalid/share");
        info.AgreeMode = 1;
        info.AgreeCaption = QStringLiteral("内容を確認しました");
        ShowMessage2(info);
    });
    writer.SaveModal(QStringLiteral("message2-nine-lines"), [] {
        TMessage2InfoRec info;
        InitMessage2Info(2, info);
        for (int i = 0; i < 9; ++i) {
            info.Lines[i].Text = QStringLiteral("%1 行目の説明です。").arg(i + 1);
        }
        ShowMessage2(info);
    });
}

void InputDialogs(ScreenshotWriter& writer)
{
    const QString hint = QStringLiteral("パスワード(英数字8文字以内)を入力し、[OK]ボタンを押して下さい。"
                                        "3回続けて失敗すると「データ選択」画面に戻ります。");
    writer.SaveModal(QStringLiteral("input-password"), [&] {
        AskInput(PasswordRequest(QStringLiteral("パスワードの確認"), QStringLiteral("パスワードを入力して下さい。"),
                                 PromptColour::Normal, hint));
    });
    writer.SaveModal(QStringLiteral("input-password-retry"), [&] {
        AskInput(PasswordRequest(QStringLiteral("パスワードの確認"),
                                 QStringLiteral("正しいパスワードを入力して下さい。"), PromptColour::Red, hint));
    });
    writer.SaveModal(QStringLiteral("save-file"), [] {
        SaveFileRequest request;
        request.title = QStringLiteral("中間ﾌｧｲﾙの指定");
        request.initialFolder = QDir::homePath();
        request.filter = QStringLiteral("中間ﾌｧｲﾙ (*.xml)|*.XML|すべてのﾌｧｲﾙ(*.*)|*.*");
        request.defaultExtension = QStringLiteral("xml");
        AskSaveFileName(request);
    });
    writer.SaveModal(QStringLiteral("computer-choice"), [] {
        ChooseComputer(
            QStringLiteral("サーバーのコンピュータを選択して下さい。サーバーのコンピュータがリストに無い場合は、"
                           "[ｷｬﾝｾﾙ]を押してコンピュータ名を入力して下さい。"));
    });
}

void ProgressDialogs(ScreenshotWriter& writer)
{
    QWidget owner;
    owner.setWindowTitle(QStringLiteral("連動ﾃﾞｰﾀの作成"));
    owner.resize(771, 543);
    owner.show();
    const QString clip = QStringLiteral(RENDO_PROGRESS_CLIP);
    const struct
    {
        const char* name;
        bool cancel;
        TxLabelPosition position;
    } variants[] = {
        {"progress", false, TxLabelPosition::xlpRight},
        {"progress-cancel", true, TxLabelPosition::xlpRight},
        {"progress-label-bottom", true, TxLabelPosition::xlpBottom},
    };
    for (const auto& v : variants) {
        TxAnimeProgressDialog dialog;
        dialog.SetCaption(QStringLiteral("連動ﾃﾞｰﾀの作成"));
        dialog.SetInfoLabel(QStringLiteral("中間ファイルを作成しています..."));
        dialog.SetAviFile(clip);
        dialog.SetCancelBtnShow(v.cancel);
        dialog.SetLabelPosition(v.position);
        dialog.Show(&owner);
        if (QWidget* form = dialog.Handle()) {
            writer.Save(QString::fromUtf8(v.name), form);
        }
        dialog.Close();
    }
}

void WizardComponent(ScreenshotWriter& writer)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("TxWizard"));
    window.resize(520, 300);
    auto* header = new QLabel(&window);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    auto* info = new QLabel(&window);
    auto* wizard = new TxWizard(&window);
    for (int i = 1; i <= 3; ++i) {
        auto* page = new QGroupBox(QStringLiteral("ページ %1").arg(i));
        auto* form = new QFormLayout(page);
        auto* field = new QLineEdit(QStringLiteral("値 %1").arg(i));
        field->setAccessibleName(QStringLiteral("項目"));
        field->setAccessibleDescription(QStringLiteral("ページ %1 の項目です。").arg(i));
        form->addRow(QStringLiteral("項目:"), field);
        wizard->AddPage(QStringLiteral("page%1").arg(i), page);
    }
    auto* back = new QPushButton(&window);
    auto* next = new QPushButton(&window);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), &window);
    const struct
    {
        QPushButton* button;
        const char* name;
        const char* description;
    } named[] = {{back, "戻る", "前のページへ戻ります。"},
                 {next, "次へ", "次のページへ進みます。"},
                 {cancel, "キャンセル", "ウィザードを閉じます。"}};
    for (const auto& n : named) {
        n.button->setAccessibleName(QString::fromUtf8(n.name));
        n.button->setAccessibleDescription(QString::fromUtf8(n.description));
    }
    wizard->SetHeaderCaption({QStringLiteral("データの選択"), QStringLiteral("計算の条件"), QStringLiteral("確認")});
    wizard->SetInfoCaption({QStringLiteral("連動するデータを選択して下さい。"),
                            QStringLiteral("期間を指定して下さい。"),
                            QStringLiteral("[完了]をクリックすると作成します。")});
    wizard->SetLblHeader(header);
    wizard->SetLblInfo(info);
    wizard->SetNextButton(next);
    wizard->SetBackButton(back);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(back);
    buttons->addWidget(next);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(header);
    layout->addWidget(info);
    layout->addWidget(wizard, 1);
    layout->addLayout(buttons);
    writer.Save(QStringLiteral("wizard-first-page"), &window);
    wizard->Next();
    wizard->Next();
    writer.Save(QStringLiteral("wizard-last-page"), &window);
}

void PeriodPanels(ScreenshotWriter& writer)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("TxKikanPanel16"));
    auto* layout = new QFormLayout(&window);
    const TDateTime april = EncodeDate(2024, 4, 1);
    const TDateTime march = EncodeDate(2025, 3, 31);

    auto* range = new TxKikanPanel16(&window);
    range->SetPeriod(99, april, march, april);
    range->SetStno(4);
    range->SetEdno(9);
    layout->addRow(QStringLiteral("範囲 (7月～12月):"), range);

    auto* single = new TxKikanPanel16(&window);
    single->SetKikanMove(false);
    single->SetPeriod(99, april, march, april);
    single->SetStno(15);
    single->SetEdno(15);
    layout->addRow(QStringLiteral("決算:"), single);

    auto* lateStart = new TxKikanPanel16(&window);
    lateStart->SetPeriod(20, april, EncodeDate(2025, 3, 20), EncodeDate(2024, 7, 1));
    layout->addRow(QStringLiteral("7月開始, 20日締:"), lateStart);

    auto* kakutei = new TxKikanPanel16(&window);
    kakutei->SetPeriod(99, april, march, april);
    kakutei->SetKakuteiMode(true);
    kakutei->SetKakuteiMNo(6);
    kakutei->SetStno(8);
    kakutei->SetEdno(8);
    layout->addRow(QStringLiteral("確定月あり:"), kakutei);

    auto* half = new TxKikanPanel16(&window);
    half->SetPeriod(99, april, EncodeDate(2024, 9, 30), april);
    layout->addRow(QStringLiteral("6か月:"), half);

    auto* disabled = new TxKikanPanel16(&window);
    disabled->SetPeriod(99, april, march, april);
    disabled->setEnabled(false);
    layout->addRow(QStringLiteral("使用不可:"), disabled);
    writer.Save(QStringLiteral("period-panels"), &window);
}

} // namespace

void WriteKitScreens(ScreenshotWriter& writer)
{
    QtMessageService messages;
    QtInputService input;
    StandardMessages(writer);
    StructuredMessages(writer);
    InputDialogs(writer);
    ProgressDialogs(writer);
    WizardComponent(writer);
    PeriodPanels(writer);
}

} // namespace rendo
