#include "ExportOptions.h"

#include <charconv>
#include <cstring>
#include <set>

namespace rendo {
namespace {

bool ParseNumber(const std::string& text, int& value)
{
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, value);
    return !text.empty() && error == std::errc() && end == last;
}

// A switch and the member it sets.
struct SwitchOption
{
    const char* name;
    bool ExportOptions::*member;
};
const SwitchOption kSwitches[] = {
    {"--password-stdin", &ExportOptions::PasswordFromStdin},
    {"--client-server", &ExportOptions::ClientServer},
    {"--list", &ExportOptions::List},
    {"--all", &ExportOptions::All},
    {"--clear-damage", &ExportOptions::ClearDamage},
    {"--summary", &ExportOptions::Summary},
    {"--check", &ExportOptions::Check},
};

// An option with a text that may not be empty, the member it fills and the refusal without one.
struct TextOption
{
    const char* name;
    std::string ExportOptions::*member;
    const char* refusal;
};
const TextOption kTextOptions[] = {
    {"--data", &ExportOptions::DataFolder, "--data にはデータのフォルダを指定して下さい。"},
    {"--data-password-env", &ExportOptions::DataPasswordVariable,
     "--data-password-env には環境変数の名前を指定して下さい。"},
    {"--out", &ExportOptions::OutFile, "--out には中間ファイルのパスを指定して下さい。"},
    {"--out-dir", &ExportOptions::OutDir, "--out-dir には出力先のフォルダを指定して下さい。"},
    {"--report", &ExportOptions::ReportFile, "--report には明細表（PDF）のパスを指定して下さい。"},
};

// What one argument was to TakeOption.
struct Taken
{
    enum Kind
    {
        Switch,  // a switch, set
        Value,   // an option that took the next argument as its value
        Refused, // an option without a usable value: refusal says why
        Unknown, // no option of the exporter's
    };
    Kind kind;
    QString refusal;
};

// One option (value: the next argument, null when there is none) into options.
Taken TakeOption(const std::string& option, const char* value, ExportOptions& options, bool& haveOperator,
                 bool& haveRec)
{
    for (const SwitchOption& each : kSwitches) {
        if (option == each.name) {
            options.*each.member = true;
            return {Taken::Switch, {}};
        }
    }
    for (const TextOption& each : kTextOptions) {
        if (option == each.name) {
            if (!value || *value == '\0') {
                return {Taken::Refused, QString::fromUtf8(each.refusal)};
            }
            options.*each.member = value;
            return {Taken::Value, {}};
        }
    }
    if (option == "--operator") {
        options.OperatorCodeText = value ? value : "";
        if (!value || !ParseNumber(options.OperatorCodeText, options.OperatorCode)) {
            return {Taken::Refused, QStringLiteral("--operator にはオペレータコードを数字で指定して下さい。")};
        }
        haveOperator = true;
        return {Taken::Value, {}};
    }
    if (option == "--rec") {
        if (!value || !ParseNumber(value, options.Rec) || options.Rec <= 0) {
            return {Taken::Refused, QStringLiteral("--rec にはデータリストの番号(1以上)を指定して下さい。")};
        }
        haveRec = true;
        return {Taken::Value, {}};
    }
    return {Taken::Unknown, {}};
}

// Why the options given do not go together, or an empty text when they do.
QString CombinationRefusal(const ExportOptions& options, bool haveOperator, bool haveRec, std::set<std::string> seen)
{
    if (options.Check) {
        seen.erase("--check");
        seen.erase("--client-server");
        return seen.empty() ? QString()
                            : QStringLiteral("--check は --client-server とだけ組み合わせて指定して下さい。");
    }
    if (!haveOperator) {
        return QStringLiteral("--operator を指定して下さい。");
    }
    const bool single = !options.DataFolder.empty() || haveRec;
    const int jobs = (options.List ? 1 : 0) + (options.All ? 1 : 0) + (single ? 1 : 0);
    if (jobs != 1 || (!options.DataFolder.empty() && haveRec)) {
        return QStringLiteral("--data、--rec、--list、--all のうち一つを指定して下さい。");
    }
    if (options.All != !options.OutDir.empty()) {
        return QStringLiteral("--all と --out-dir は組み合わせて指定して下さい。");
    }
    if (options.Summary && !single) {
        return QStringLiteral("--summary は --data または --rec と組み合わせて指定して下さい。");
    }
    if (!single && !options.ReportFile.empty()) {
        return QStringLiteral("--report は --data または --rec と組み合わせて指定して下さい。");
    }
    if (single && options.OutFile.empty() && !options.Summary && options.ReportFile.empty()) {
        return QStringLiteral("--out、--summary、--report のいずれかを指定して下さい。");
    }
    if (!single && !options.OutFile.empty()) {
        return QStringLiteral("--out は --data または --rec と組み合わせて指定して下さい。");
    }
    return QString();
}

} // namespace

QString ExportUsage()
{
    return QStringLiteral(
        "使い方:\n"
        "  mirabos-rendo-export --operator CODE [--password-stdin] [--client-server]\n"
        "                       (--data FOLDER | --rec N) [--data-password-env VAR] [--clear-damage]\n"
        "                       [--out FILE] [--summary] [--report FILE.pdf]（一つ以上を指定）\n"
        "  mirabos-rendo-export --operator CODE [--password-stdin] [--client-server] --list\n"
        "  mirabos-rendo-export --operator CODE [--password-stdin] [--client-server] --all --out-dir DIR\n"
        "                       [--data-password-env VAR] [--clear-damage]\n"
        "  mirabos-rendo-export --check [--client-server]\n"
        "  --clear-damage: 破損の状態のデータを検証し、問題がなければ状態をクリアして処理します。\n"
        "  --summary: 中間ファイルに入る別表ごとの行数と取得価額・当期償却額・期末帳簿価額の合計を\n"
        "             タブ区切りで標準出力に表示します。--out がなければファイルは作成しません。\n"
        "  --report: 中間ファイルに入る資産の明細表（A4横のPDF）を作成します。--out がなければ中間ファイルは\n"
        "            作成しません。\n"
        "  --check: インストールの状態を確認し、1項目1行で OK か NG と理由を表示します（何も変更しません。\n"
        "           うまく動かないときは最初にこれを実行して下さい）。終了コード 0 すべて OK、2 NG がある。\n"
        "\n"
        "オペレータのパスワードは環境変数 MBRENDO_PASSWORD、または --password-stdin で標準入力の1行目から読みます。\n"
        "終了コード: 0 指定したファイル（中間ファイル、明細表）を作成した（--out なしの --summary "
        "では集計を表示した）、"
        "1 対象の減価償却資産がない、2 失敗または中止。");
}

ParsedOptions ParseExportOptions(int argc, char** argv)
{
    ExportOptions options;
    bool haveOperator = false;
    bool haveRec = false;
    std::set<std::string> seen;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // A repeated option is a slip of the caller's: taking the last value would export
        // another data set or write elsewhere than the caller reads.
        if (option.rfind("--", 0) == 0 && !seen.insert(option).second) {
            return {std::nullopt, QStringLiteral("%1 が二度以上指定されています。一度だけ指定して下さい。")
                                      .arg(QString::fromLocal8Bit(argv[i]))};
        }
        const char* const value = i + 1 < argc ? argv[i + 1] : nullptr;
        const Taken taken = TakeOption(option, value, options, haveOperator, haveRec);
        if (taken.kind == Taken::Unknown) {
            return {std::nullopt, QStringLiteral("不明な引数です: %1").arg(QString::fromLocal8Bit(argv[i]))};
        }
        if (taken.kind == Taken::Refused) {
            return {std::nullopt, taken.refusal};
        }
        if (taken.kind == Taken::Value) {
            ++i;
        }
    }
    const QString combination = CombinationRefusal(options, haveOperator, haveRec, seen);
    if (!combination.isEmpty()) {
        return {std::nullopt, combination};
    }
    return {options, QString()};
}

} // namespace rendo
