// mirabos-rendo-demo: builds a sample installation of the accounting product in a folder,
// for trying the wizard, for tests and for benchmarks.
//
//     mirabos-rendo-demo --root DIR [--companies N] [--assets N] [--seed S] [--force]
//                        [--server HOST/PORT [--server-folder FOLDER] [--udr-settings FILE]]
//
// With --server the databases are made through that Firebird server (whose UDR engine must
// load rendo_udr), in FOLDER (default: DIR's own data folder), and the settings name the
// server for client/server log-on. --udr-settings names that server's rendo_udr.conf, to
// which the system database made is added (a server of one's own).
//
// Prints MBRENDO_ROOT=DIR on the first line, then (with --server) the server and its folder,
// the operators with their passwords and the data sets, in Japanese
// (DemoInstallation::reportLines). Exit status 0 when the installation is complete, 1 otherwise
// (nothing is left behind then); --help and --version print the usage or the version and exit 0.

#include "demo/DemoInstallation.h"

#include "data/firebird/FbEnvironment.h"
#include "data/firebird/FbError.h"
#include "main/MachinePlacesHelp.h"
#include "main/ProgramVersion.h"
#include "platform/SystemFolders.h"

#include <QString>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

namespace {

void printLine(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fputc('\n', stream);
}

const char* const kUsage = "使い方: mirabos-rendo-demo --root フォルダ [--companies 件数] [--assets 件数] "
                           "[--seed 数] [--force] [--server ホスト/ポート [--server-folder サーバーのフォルダ] "
                           "[--udr-settings サーバーのrendo_udr.conf]]";

template <class Number>
std::optional<Number> parseNumber(const char* text)
{
    Number value{};
    const char* end = text + std::strlen(text);
    const auto [last, error] = std::from_chars(text, end, value);
    if (error != std::errc() || last != end || text == end) {
        return std::nullopt;
    }
    return value;
}

// The options; nullopt (after a message) when the command line is wrong.
std::optional<rendo::DemoOptions> parseOptions(int argc, char** argv)
{
    rendo::DemoOptions options;
    bool haveRoot = false;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--force") {
            options.force = true;
            continue;
        }
        if (name != "--root" && name != "--companies" && name != "--assets" && name != "--seed" && name != "--server" &&
            name != "--server-folder" && name != "--udr-settings") {
            printLine(stderr, QStringLiteral("知らないオプション %1 です。").arg(QString::fromLocal8Bit(argv[i])));
            return std::nullopt;
        }
        if (i + 1 >= argc) {
            printLine(stderr, QStringLiteral("%1 の値がありません。").arg(QString::fromStdString(name)));
            return std::nullopt;
        }
        const char* value = argv[++i];
        bool valid = true;
        if (name == "--root") {
            options.root = value;
            haveRoot = !options.root.empty();
        } else if (name == "--server") {
            options.server = value;
            valid = !options.server.empty();
        } else if (name == "--server-folder") {
            options.serverFolder = value;
            valid = !options.serverFolder.empty();
        } else if (name == "--udr-settings") {
            options.udrSettings = value;
            valid = !options.udrSettings.empty();
        } else if (name == "--seed") {
            const auto seed = parseNumber<std::uint64_t>(value);
            valid = seed.has_value();
            options.seed = seed.value_or(0);
        } else {
            const auto count = parseNumber<int>(value);
            valid = count.has_value() && *count >= 0;
            (name == "--companies" ? options.companies : options.assets) = count.value_or(0);
        }
        if (!valid) {
            const bool text = name == "--server" || name == "--server-folder" || name == "--udr-settings";
            printLine(stderr,
                      (text ? QStringLiteral("%1 の値が空です。%2") : QStringLiteral("%1 の値 %2 は数ではありません。"))
                          .arg(QString::fromStdString(name), QString::fromLocal8Bit(value)));
            return std::nullopt;
        }
    }
    if (!haveRoot) {
        printLine(stderr, QStringLiteral("--root でフォルダを指定して下さい。"));
        return std::nullopt;
    }
    return options;
}

} // namespace

int run(int argc, char** argv)
{
    std::optional<rendo::DemoOptions> options = parseOptions(argc, argv);
    if (!options) {
        printLine(stderr, QString::fromUtf8(kUsage));
        return 1;
    }
    options->programFolder = rendo::ProgramFolder();

    rendo::DemoInstallation installation(*options);
    try {
        installation.prepare();
        // Every machine-wide place, the engine's lock folder included, lies under the root.
        ::setenv("MBRENDO_ROOT", installation.root().c_str(), 1);
        installation.build();
    } catch (const std::exception& error) {
        const auto* database = dynamic_cast<const rendo::EFirebirdError*>(&error);
        printLine(stderr, QStringLiteral("見本のインストールを作れませんでした: %1")
                              .arg(database ? database->messageText() : QString::fromUtf8(error.what())));
        // The engine keeps the files open until it stops.
        rendo::FbEnvironment::shutdown();
        installation.removeUnfinished();
        return 1;
    }
    rendo::FbEnvironment::shutdown();

    printLine(stdout, QStringLiteral("MBRENDO_ROOT=%1").arg(QString::fromStdString(installation.root())));
    for (const QString& line : installation.reportLines()) {
        printLine(stdout, line);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            printLine(stdout, QString::fromUtf8(kUsage));
            printLine(stdout,
                      QStringLiteral("\n見本のインストールは --root のフォルダの下にだけ作ります。使うときは、1行目に"
                                     "表示する MBRENDO_ROOT=フォルダ を環境変数に指定してウィザードや "
                                     "mirabos-rendo-export を起動します。\n") +
                          rendo::MachinePlacesHelp(rendo::ProgramFolder() + "/mirabos-rendo-demo"));
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("mirabos-rendo-demo %s\n", rendo::kProgramVersion);
            return 0;
        }
    }
    // Failures the installation does not catch itself (an unusable root, say) end the program
    // with their message and the failure status instead of a core dump.
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        printLine(stderr,
                  QStringLiteral("見本のインストールを作れませんでした: %1").arg(QString::fromLocal8Bit(error.what())));
    } catch (...) {
        printLine(stderr, QStringLiteral("見本のインストールを作れませんでした。"));
    }
    return 1;
}
