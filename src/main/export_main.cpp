// mirabos-rendo-export: the export of the link wizard without windows, for scripts and batches.

#include "ExportOptions.h"
#include "HeadlessExport.h"
#include "HeadlessMessageService.h"
#include "InstallationCheck.h"
#include "MachinePlacesHelp.h"
#include "ProgramVersion.h"
#include "TEndCode.h"
#include "TerminationSignals.h"
#include "WorkingPaperModule.h"
#include "data/firebird/FbEnvironment.h"
#include "platform/MachineLayout.h"
#include "platform/SystemFolders.h"
#include "util/MessageService.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

namespace {

// Removes a secret from the environment. The value is overwritten first: the process's first
// environment block stays readable in /proc/<pid>/environ after unsetenv.
void ScrubEnvironmentValue(const char* name)
{
    if (char* value = std::getenv(name)) {
        std::memset(value, 'x', std::strlen(value));
    }
    ::unsetenv(name);
}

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
    ScrubEnvironmentValue("MBRENDO_PASSWORD");
    return password;
}

// Qt's own diagnostics are English and meant for developers: they never reach an operator.
void DropQtMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

// The working paper draws with Qt's fonts, which need a GUI application object: made for --report
// only, by the paper's module, on the offscreen platform (the exporter has no windows), so every other
// run neither loads Qt's GUI libraries nor makes the object.
std::unique_ptr<rendo::WorkingPaperModule> PaperModuleFor(const rendo::ExportOptions& options, bool& usable)
{
    usable = true;
    if (options.ReportFile.empty()) {
        return nullptr;
    }
    qInstallMessageHandler(DropQtMessages);
    // So that Qt finds a runtime folder of the user's and makes none of its own in /tmp.
    rendo::MachineLayout::provideRuntimeFolder();
    auto module = std::make_unique<rendo::WorkingPaperModule>(
        rendo::WorkingPaperModule::FileFor(rendo::ProgramFolder() + "/mirabos-rendo-export"));
    QString error;
    if (!module->Start(error)) {
        rendo::ShowMessage(rendo::MessageKind::Error, error);
        usable = false;
    }
    return module;
}

int Run(int argc, char** argv)
{
    using namespace rendo;
    HeadlessMessageService messages;
    MessageService::install(&messages);

    const ParsedOptions parsed = ParseExportOptions(argc, argv);
    if (!parsed.Options) {
        PrintLine(stderr, parsed.Error);
        PrintLine(stderr, ExportUsage());
        return TEndCode::Failed;
    }
    const ExportOptions& options = *parsed.Options;
    if (options.Check) {
        return InstallationCheck(ProgramFolder() + "/mirabos-rendo-export", options.ClientServer).run(stdout);
    }
    const std::optional<QString> password = OperatorPassword(options.PasswordFromStdin);
    if (!password) {
        PrintLine(stderr, QStringLiteral("オペレータのパスワードがありません（環境変数 MBRENDO_PASSWORD または "
                                         "--password-stdin で指定して下さい）。"));
        return TEndCode::Failed;
    }
    std::optional<QString> dataPassword;
    if (!options.DataPasswordVariable.empty()) {
        if (const char* value = std::getenv(options.DataPasswordVariable.c_str())) {
            dataPassword = QString::fromLocal8Bit(value);
            ScrubEnvironmentValue(options.DataPasswordVariable.c_str());
        }
    }

    bool paperUsable = true;
    const std::unique_ptr<WorkingPaperModule> paper = PaperModuleFor(options, paperUsable);
    if (!paperUsable) {
        MessageService::install(nullptr);
        return TEndCode::Failed;
    }
    int status = TEndCode::Failed;
    {
        HeadlessExport job(ProgramFolder() + "/mirabos-rendo-export", options, *password, dataPassword, messages,
                           paper.get());
        status = job.run();
    }
    FbEnvironment::shutdown();
    MessageService::install(nullptr);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace rendo;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            PrintLine(stdout, ExportUsage() + QStringLiteral("\n\n") +
                                  MachinePlacesHelp(ProgramFolder() + "/mirabos-rendo-export"));
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("mirabos-rendo-export %s\n", kProgramVersion);
            return 0;
        }
    }
    // Before anything starts a thread or opens a database, so that every later step sees them.
    TerminationSignals::Install();
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        PrintLine(stderr, QStringLiteral("mirabos-rendo-export: %1").arg(QString::fromLocal8Bit(error.what())));
    } catch (...) {
        PrintLine(stderr, QStringLiteral("mirabos-rendo-export: 予期しないエラーが発生しました。"));
    }
    return TEndCode::Failed;
}
