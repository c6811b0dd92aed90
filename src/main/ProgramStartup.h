#pragma once

#include "export/TComDataExport.h"

#include <QString>
#include <memory>
#include <string>

namespace rendo {

class FrameworkHooks;
class ScopedDataModule;
class TDataSetBookkeeping;
class THojinZeiGenkaDataExport;

// The start-up that the wizard and the exporter share, so both take the same road: the product
// description and the export descriptor with the installed version check (while the main
// window is created), then the environment, the data module and its bookkeeping (the
// initialisation). Owns the data module and the framework's hooks; the destructor removes the hooks, then
// frees the module.
class ProgramStartup
{
public:
    explicit ProgramStartup(std::string programPath);
    ~ProgramStartup();
    ProgramStartup(const ProgramStartup&) = delete;
    ProgramStartup& operator=(const ProgramStartup&) = delete;

    // Reads the product description, creates the descriptor with the caller's parameter and file,
    // and checks the installed product's version. nullptr after the error message when the program
    // must end. writesLinkSettings: whether the descriptor writes the link settings when freed.
    // kind: the link the descriptor stands for (this program's unless a test asks for another).
    std::unique_ptr<THojinZeiGenkaDataExport> PrepareDescriptor(int callerParameter, const std::string& exportFile,
                                                                bool writesLinkSettings,
                                                                const TLinkKind& kind = TLinkKind()) const;

    // The environment (folders, system settings file) and the data module with its bookkeeping and
    // data check. false when the program must end: failureMessage then holds the text to show.
    bool Initialise(const THojinZeiGenkaDataExport& descriptor, QString& failureMessage);

    // "アプリケーションの初期化に失敗しました。\r%sを終了します。" with the program name.
    static QString InitialisationFailedMessage();

    bool hasDataModule() const { return m_module != nullptr; }
    // The framework's hooks, for the window to add its own and to hear of a fatal database error.
    FrameworkHooks& Hooks() { return *m_hooks; }

private:
    std::string m_programPath;
    std::unique_ptr<TDataSetBookkeeping> m_bookkeeping;
    std::unique_ptr<ScopedDataModule> m_module;
    std::unique_ptr<FrameworkHooks> m_hooks;
};

} // namespace rendo
