// mirabos-rendo-export: the export of the link wizard without windows, for scripts and batches.

#include "ExportOptions.h"
#include "HeadlessExport.h"
#include "HeadlessMessageService.h"
#include "data/FbEnvironment.h"
#include "platform/SystemFolders.h"

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

namespace {

// The operator's password: the first line of standard input, or the environment variable,
// which is cleared so that nothing started later inherits it.
std::optional<QString> OperatorPassword(bool fromStdin)
{
    if (fromStdin) {
        std::string line;
        if (!std::getline(std::cin, line)) {
            return std::nullopt;
        }
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        return QString::fromLocal8Bit(line);
    }
    const char* value = std::getenv("MBRENDO_PASSWORD");
    if (!value) {
        return std::nullopt;
    }
    QString password = QString::fromLocal8Bit(value);
    ::unsetenv("MBRENDO_PASSWORD");
    return password;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace rendo;
    HeadlessMessageService messages;
    MessageService::install(&messages);

    const ParsedOptions parsed = ParseExportOptions(argc, argv);
    if (!parsed.Options) {
        PrintLine(stderr, parsed.Error);
        PrintLine(stderr, ExportUsage());
        return 2;
    }
    const ExportOptions& options = *parsed.Options;
    const std::optional<QString> password = OperatorPassword(options.PasswordFromStdin);
    if (!password) {
        PrintLine(stderr, QStringLiteral("オペレータのパスワードがありません（環境変数 MBRENDO_PASSWORD または "
                                         "--password-stdin で指定して下さい）。"));
        return 2;
    }
    std::optional<QString> dataPassword;
    if (!options.DataPasswordVariable.empty()) {
        if (const char* value = std::getenv(options.DataPasswordVariable.c_str())) {
            dataPassword = QString::fromLocal8Bit(value);
        }
    }

    int status = 2;
    {
        HeadlessExport job(ProgramFolder() + "/mirabos-rendo-export", options, *password, dataPassword, messages);
        status = job.run();
    }
    FbEnvironment::shutdown();
    MessageService::install(nullptr);
    return status;
}
