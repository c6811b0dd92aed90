/*
 * Builds structured message records, translates button bits into captions, results and an order of
 * display, and renders a record as clipboard text. Predefined messages start from
 * InitMessage2Info, which resets the whole record, and then fill in their own lines. ShowMessage2
 * passes the caller's record by reference to the current message service, so changes made there
 * reach the caller.
 */
#include "TMessage2InfoRec.h"

#include "MessageService.h"

namespace rendo {
namespace {

struct ButtonKind
{
    const char* caption;
    int result;
};

// Indexed by the value of Message2Button, so the rows must stay in the order of that enum.
constexpr ButtonKind kButtonKinds[kMessage2ButtonKinds] = {
    {"はい(&Y)", 6}, {"いいえ(&N)", 7}, {"OK(&O)", 1},       {"ｷｬﾝｾﾙ(&C)", 2},   {"中断(&A)", 3},   {"再試行(&R)", 4},
    {"無視(&I)", 5}, {"すべて(&A)", 8}, {"すべていいえ", 9}, {"すべてはい", 10}, {"ヘルプ(&H)", 0},
};

// Used by the data selection when a data set may not be upgraded.
void PredefinedDataUpdateForbidden(TMessage2InfoRec& info)
{
    InitMessage2Info(2, info);
    // The reset above has cleared the number, so it is set again.
    info.MessageNo = 4113;
    info.Lines[0].Text = QStringLiteral("このデータは「データの更新」処理を行うことが禁止されています。");
    info.Lines[1].Text = QStringLiteral(
        "データを選択したい場合は、「データ選択」画面の[情報]ボタンを押し「データの詳細情報」画面を開き");
    info.Lines[2].Text = QStringLiteral("[データの更新: 禁止する]項目のチェックを外してください。");
    info.Lines[3].Text = QStringLiteral("または、過去バージョンのプログラムを起動し選択してください。");
}

} // namespace

void InitMessage2Info(int kind, TMessage2InfoRec& info)
{
    // Everything the caller set before is lost, including captions, links and the consent box;
    // call this first. Kinds other than 3 keep the default single OK button.
    info = TMessage2InfoRec{};
    switch (kind) {
    case 0:
        info.Kind = 0;
        info.Title = QStringLiteral("警告");
        break;
    case 1:
        info.Kind = 1;
        info.Title = QStringLiteral("エラー");
        break;
    case 2:
        info.Kind = 2;
        info.Title = QStringLiteral("情報");
        break;
    case 3:
        info.Kind = 3;
        info.Buttons = Message2Bit(Message2Button::OK) | Message2Bit(Message2Button::Cancel);
        info.Title = QStringLiteral("確認");
        break;
    default:
        info.Kind = 4;
        break;
    }
}

bool ApplyPredefinedMessage2(TMessage2InfoRec& info)
{
    switch (info.MessageNo) {
    case 4113:
        PredefinedDataUpdateForbidden(info);
        return true;
    default:
        return false;
    }
}

QString Message2ButtonCaption(Message2Button kind)
{
    return QString::fromUtf8(kButtonKinds[static_cast<int>(kind)].caption);
}

int Message2ButtonResult(Message2Button kind)
{
    return kButtonKinds[static_cast<int>(kind)].result;
}

int Message2ShownButtons(Message2Buttons buttons, std::array<Message2Button, 3>& shown)
{
    int count = 0;
    // Walks the bits upwards, which is the enum order. Yes, No, Cancel and Help together give the
    // first three, and Help is dropped. Entries of shown from the returned count on are not
    // written.
    for (int kind = 0; kind < kMessage2ButtonKinds && count < 3; ++kind) {
        if (buttons & (1u << kind)) {
            shown[count++] = static_cast<Message2Button>(kind);
        }
    }
    return count;
}

QString Message2ClipboardText(const TMessage2InfoRec& info)
{
    const QString separator = QString(27, QLatin1Char('-'));
    const QString crlf = QStringLiteral("\r\n");
    QString text = separator + crlf + info.Title + crlf + separator + crlf;
    for (const TMessage2CaptionRec& line : info.Lines) {
        text += line.Text + crlf;
    }
    return text;
}

int ShowMessage2(TMessage2InfoRec& info)
{
    return MessageService::instance().showMessage2(info);
}

} // namespace rendo
