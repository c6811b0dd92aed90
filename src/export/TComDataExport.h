#pragma once

#include "calendar/DateCalc.h"
#include "export/ExportStopped.h"
#include "export/LinkSettings.h"
#include "platform/MachineLayout.h"

#include <QString>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>

namespace rendo {

class TXmlSaveDoc;

// Told how far the reading of the rows is: the rows read so far of all the rows to read.
using ExportRowProgress = std::function<void(std::size_t done, std::size_t total)>;

// Values of "AppInfo.ini" that the descriptor needs, as read (CP932 bytes).
struct TProductKeys
{
    std::string MakerRegKey;   // [Application] RegKey: the maker's key under HKEY_LOCAL_MACHINE
    std::string ProductRegKey; // [Zaimu] RegKey: stem of the product's sub-keys
    std::string HomeDir;       // [Zaimu] HomeDir: the product's folder under the common data folder
};

// Which link a descriptor stands for; fixed for its life. The default is this program's.
struct TLinkKind
{
    std::string KindCode = "GC_G";
    std::string BusinessPrefix = "RC25";
};

// The values of one run, filled by the wizard before the export. Texts are CP932 bytes,
// ExportFile and SelectedDataPath native paths.
struct TExportRunValues
{
    std::string CompanyName;
    int FiscalYearNumber = 0;
    TDateTime PeriodStart = 0;
    TDateTime PeriodEnd = 0;
    int ClosingDay = 99;
    std::string SelectedDataPath;
    // The link settings' DATA, written back as read.
    std::string DataKey;
    int CalcStartMonth = 0;
    int CalcEndMonth = 0;
    int LastMonth = 0;
    int TaxMode = 0;  // 0 tax included, 1 tax excluded
    int DataType = 0; // 1 corporation, 2 individual, 3 medical corporation
    std::string ExportFile;

    // Only for the income-tax and consumption-tax kinds.
    int IncomeKind = 0;
    int RoundingMode = 0;
    bool IncludeBreakdown = false;
    bool SimplifiedTaxation = false;
    bool SecondConsumptionTaxFlag = false;
    int AccumulationMethod = 0;
    int CodeType = 0;
};

// The export descriptor: what this link program is, the values of the current run, and the
// link settings, which it reads when created and writes when destroyed. A subclass per link
// kind writes the DATA part.
class TComDataExport
{
public:
    // callerParameter 0 means started by a user: the link settings' EXPORTFILE then replaces
    // exportFile. The machine registry and the common data folder come from layout.
    TComDataExport(const std::string& programPath, int callerParameter, const std::string& exportFile,
                   const TProductKeys& keys, const TLinkKind& kind = TLinkKind(),
                   const MachineLayout& layout = MachineLayout::current());
    // Writes the link settings; a failure to write is only logged.
    virtual ~TComDataExport();
    TComDataExport(const TComDataExport&) = delete;
    TComDataExport& operator=(const TComDataExport&) = delete;

    // The document element "REPORT" and "SYSTEM" with its children.
    void SetSystemNode(TXmlSaveDoc& document) const;
    // "BASIC" in the layout of the business prefix; EDataExportError 256, before anything
    // is written, for a prefix without a layout.
    void SetBasicNode(TXmlSaveDoc& document) const;
    // The DATA part.
    virtual void WriteData(TXmlSaveDoc& document) = 0;

    // What WriteData asks between rows (ExportStopped when it answers true); empty by default.
    void SetStopCheck(ExportStopCheck check) { m_stopCheck = std::move(check); }
    const ExportStopCheck& StopCheck() const { return m_stopCheck; }
    // What WriteData tells while it reads: 0 of all once counted, then every few thousand rows
    // and at the end; empty by default (nothing is counted).
    void SetRowProgress(ExportRowProgress progress) { m_rowProgress = std::move(progress); }
    const ExportRowProgress& RowProgress() const { return m_rowProgress; }

    const std::string& ProgramFileName() const { return m_programFileName; }
    const std::string& ProgramFolder() const { return m_programFolder; }
    const std::string& ProgramDrive() const { return m_programDrive; }
    const std::string& DataFolder() const { return m_dataFolder; }
    const std::string& SettingsFolder() const { return m_settingsFolder; }
    const QString& Title() const { return m_title; }
    const QString& TargetProduct() const { return m_targetProduct; }
    const std::string& KindCode() const { return m_kind.KindCode; }
    int Launched() const { return m_launched; }
    const std::string& BusinessPrefix() const { return m_kind.BusinessPrefix; }
    int FormatVersion() const { return m_formatVersion; }
    int FunctionId() const { return m_functionId; }
    const std::string& ConnectedProgramVersion() const { return m_connectedProgramVersion; }
    const std::string& ProductName() const { return m_productName; }
    const std::string& ProductVersion() const { return m_productVersion; }
    const std::string& RequiredVersion() const { return m_requiredVersion; }
    int SelectionParameterStyle() const { return m_selectionParameterStyle; }
    const std::string& DataVersionMajor() const { return m_dataVersionMajor; }
    const std::string& LinkSettingsFile() const { return m_linkSettings.file(); }

    TExportRunValues& Run() { return m_run; }
    // Off: the destructor leaves the link settings file as it is (a scripted run must not
    // change what the next interactive run offers).
    void setWritesLinkSettings(bool writes) { m_writesLinkSettings = writes; }
    const TExportRunValues& Run() const { return m_run; }

private:
    std::string m_programFileName;
    std::string m_programFolder;
    std::string m_programDrive;
    std::string m_dataFolder;
    std::string m_settingsFolder;
    QString m_title;
    QString m_targetProduct;
    TLinkKind m_kind;
    int m_launched = 0;
    int m_formatVersion = 1;
    int m_functionId = 1;
    std::string m_connectedProgramVersion;
    std::string m_productName;
    std::string m_productVersion;
    std::string m_requiredVersion;
    int m_selectionParameterStyle = 1;
    std::string m_dataVersionMajor;
    LinkSettings m_linkSettings;
    bool m_writesLinkSettings = true;
    ExportStopCheck m_stopCheck;
    ExportRowProgress m_rowProgress;
    TExportRunValues m_run;
};

} // namespace rendo
