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
        const auto value = [&](std::string& target) {
            if (i + 1 >= argc) {
                return false;
            }
            target = argv[++i];
            return true;
        };
        std::string text;
        if (option == "--operator") {
            if (!value(options.OperatorCodeText) || !ParseNumber(options.OperatorCodeText, options.OperatorCode)) {
                return {std::nullopt, QStringLiteral("--operator にはオペレータコードを数字で指定して下さい。")};
            }
            haveOperator = true;
        } else if (option == "--password-stdin") {
            options.PasswordFromStdin = true;
        } else if (option == "--client-server") {
            options.ClientServer = true;
        } else if (option == "--data") {
            if (!value(options.DataFolder) || options.DataFolder.empty()) {
                return {std::nullopt, QStringLiteral("--data にはデータのフォルダを指定して下さい。")};
            }
        } else if (option == "--rec") {
            if (!value(text) || !ParseNumber(text, options.Rec) || options.Rec <= 0) {
                return {std::nullopt, QStringLiteral("--rec にはデータリストの番号(1以上)を指定して下さい。")};
            }
            haveRec = true;
        } else if (option == "--data-password-env") {
            if (!value(options.DataPasswordVariable) || options.DataPasswordVariable.empty()) {
                return {std::nullopt, QStringLiteral("--data-password-env には環境変数の名前を指定して下さい。")};
            }
        } else if (option == "--out") {
            if (!value(options.OutFile) || options.OutFile.empty()) {
                return {std::nullopt, QStringLiteral("--out には中間ファイルのパスを指定して下さい。")};
            }
        } else if (option == "--out-dir") {
            if (!value(options.OutDir) || options.OutDir.empty()) {
                return {std::nullopt, QStringLiteral("--out-dir には出力先のフォルダを指定して下さい。")};
            }
        } else if (option == "--report") {
            if (!value(options.ReportFile) || options.ReportFile.empty()) {
                return {std::nullopt, QStringLiteral("--report には明細表（PDF）のパスを指定して下さい。")};
            }
        } else if (option == "--list") {
            options.List = true;
        } else if (option == "--all") {
            options.All = true;
        } else if (option == "--clear-damage") {
            options.ClearDamage = true;
        } else if (option == "--summary") {
            options.Summary = true;
        } else if (option == "--check") {
            options.Check = true;
        } else {
            return {std::nullopt, QStringLiteral("不明な引数です: %1").arg(QString::fromLocal8Bit(argv[i]))};
        }
    }
    if (options.Check) {
        seen.erase("--check");
        seen.erase("--client-server");
        if (!seen.empty()) {
            return {std::nullopt, QStringLiteral("--check は --client-server とだけ組み合わせて指定して下さい。")};
        }
        return {options, QString()};
    }
    if (!haveOperator) {
        return {std::nullopt, QStringLiteral("--operator を指定して下さい。")};
    }
    const int jobs = (options.List ? 1 : 0) + (options.All ? 1 : 0) + (!options.DataFolder.empty() || haveRec ? 1 : 0);
    if (jobs != 1 || (!options.DataFolder.empty() && haveRec)) {
        return {std::nullopt, QStringLiteral("--data、--rec、--list、--all のうち一つを指定して下さい。")};
    }
    if (options.All != !options.OutDir.empty()) {
        return {std::nullopt, QStringLiteral("--all と --out-dir は組み合わせて指定して下さい。")};
    }
    if (options.Summary && (options.List || options.All)) {
        return {std::nullopt, QStringLiteral("--summary は --data または --rec と組み合わせて指定して下さい。")};
    }
    if ((options.List || options.All) && !options.ReportFile.empty()) {
        return {std::nullopt, QStringLiteral("--report は --data または --rec と組み合わせて指定して下さい。")};
    }
    if (!options.List && !options.All && options.OutFile.empty() && !options.Summary && options.ReportFile.empty()) {
        return {std::nullopt, QStringLiteral("--out、--summary、--report のいずれかを指定して下さい。")};
    }
    if ((options.List || options.All) && !options.OutFile.empty()) {
        return {std::nullopt, QStringLiteral("--out は --data または --rec と組み合わせて指定して下さい。")};
    }
    return {options, QString()};
}

} // namespace rendo
