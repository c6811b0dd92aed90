#include "export/TComDataExport.h"

#include "export/EDataExportError.h"
#include "export/ProductRegistry.h"
#include "export/TXmlSaveDoc.h"
#include "platform/MachineRegistry.h"
#include "platform/SystemFolders.h"
#include "util/Cp932.h"
#include "util/DateTexts.h"

#include <QtGlobal>
#include <filesystem>

namespace rendo {

namespace {

std::string upperAscii(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

std::string dataFolderOf(const TProductKeys& keys, const MachineLayout& layout)
{
    const std::string common = AppDataFolder(true, layout);
    const std::string home = FromCp932(keys.HomeDir).toStdString();
    return home.empty() ? common : common + "/" + home;
}

std::string dateText(TDateTime date)
{
    return FormatDatePattern(QStringLiteral("yyyymmdd"), date).toStdString();
}

enum class BasicLayout
{
    None,
    Period,
    PeriodPattern,
    ConsumptionTax,
    IncomeTaxKind,
    IncomeTaxRounding,
};

BasicLayout basicLayoutOf(const std::string& prefix, int functionId)
{
    for (const char* p : {"HJ13", "HJ16", "HJ18", "HJ19", "UG13", "UG16"}) {
        if (prefix == p) {
            return BasicLayout::Period;
        }
    }
    for (const char* p : {"HJ21", "RC25", "GC34"}) {
        if (prefix == p) {
            return BasicLayout::PeriodPattern;
        }
    }
    for (const char* p : {"SY13", "SY26", "SY31"}) {
        if (prefix == p) {
            return BasicLayout::ConsumptionTax;
        }
    }
    if (prefix == "ST14") {
        if (functionId == 1 || functionId == 3) {
            return BasicLayout::IncomeTaxKind;
        }
        if (functionId == 2 || functionId == 4) {
            return BasicLayout::IncomeTaxRounding;
        }
    }
    return BasicLayout::None;
}

void addPattern(TXmlSaveDoc& document, TXmlSaveDoc::Element basic)
{
    const TXmlSaveDoc::Element pattern = document.AddNode(basic, "PATTERN");
    const TXmlSaveDoc::Element bs = document.AddNode(pattern, "BS");
    const TXmlSaveDoc::Element ca = document.AddNode(bs, "CA");
    document.AddTextNode(ca, "Doubtful", "A2");
    const TXmlSaveDoc::Element ppe = document.AddNode(bs, "PPE");
    document.AddTextNode(ppe, "DepImp", "B6");
    const TXmlSaveDoc::Element ioa = document.AddNode(bs, "IOA");
    document.AddTextNode(ioa, "Doubtful", "C2");
    document.AddTextNode(ioa, "DepImp", "D6");
    const TXmlSaveDoc::Element pl = document.AddNode(pattern, "PL");
    document.AddTextNode(pl, "Sales", "E3");
    document.AddTextNode(pl, "Cos", "F1");
    document.AddTextNode(pl, "Sga", "G1");
}

} // namespace

std::string RequiredProductVersion()
{
    return std::to_string(kDataVersionMajor) + ".0.0";
}

TComDataExport::TComDataExport(const std::string& programPath, int callerParameter, const std::string& exportFile,
                               const TProductKeys& keys, const TLinkKind& kind, const MachineLayout& layout)
    : m_programFileName(upperAscii(std::filesystem::path(programPath).filename().string())),
      m_programFolder(std::filesystem::path(programPath).parent_path().string()),
      m_programDrive(std::filesystem::path(programPath).root_path().string()), m_dataFolder(dataFolderOf(keys, layout)),
      m_settingsFolder(m_dataFolder + "/ini"), m_kind(kind), m_launched(callerParameter),
      m_functionId(callerParameter != 0 ? callerParameter : 1), m_connectedProgramVersion("15.0.1"),
      m_dataVersionMajor(std::to_string(kDataVersionMajor)),
      m_linkSettings(m_settingsFolder + "/Mirabos.ini", kind.KindCode)
{
    // A folder that cannot be made shows as a failed write of the link settings at the end.
    EnsureFolder(m_settingsFolder);

    const MachineRegistry registry(layout.registryFile());
    m_productName = ProductRegistryValue(registry, keys.MakerRegKey, keys.ProductRegKey, "Product", kDataVersionMajor);
    m_productVersion =
        ProductRegistryValue(registry, keys.MakerRegKey, keys.ProductRegKey, "Version", kDataVersionMajor);
    m_requiredVersion = RequiredProductVersion();

    m_title = QStringLiteral("グループ通算のミラボス（令和04年度版 以降） from ") + FromCp932(m_productName) +
              QStringLiteral("（減価償却）");
    m_targetProduct = QStringLiteral("グループ通算のミラボス（減価償却）");

    if (m_kind.KindCode.find("ST") != std::string::npos) {
        m_selectionParameterStyle = 2;
    } else if (m_kind.KindCode.find("SY") != std::string::npos) {
        m_selectionParameterStyle = 0;
    }

    const LinkSettingsValues stored = m_linkSettings.read(m_launched == 0);
    m_run.DataKey = stored.DataKey;
    m_run.CompanyName = stored.CompanyName;
    m_run.ExportFile = m_launched == 0 ? stored.ExportFile : exportFile;
}

TComDataExport::~TComDataExport()
{
    if (!m_writesLinkSettings) {
        return;
    }
    try {
        const LinkSettingsValues values{m_run.DataKey, m_run.CompanyName, m_run.ExportFile};
        if (!m_linkSettings.write(values, m_launched == 0)) {
            qWarning("%s", qUtf8Printable(m_linkSettings.errorString()));
        }
    } catch (...) {
        // A destructor must not throw; the settings are only a convenience for the next run.
    }
}

void TComDataExport::SetSystemNode(TXmlSaveDoc& document) const
{
    document.CreateRootNode("REPORT");
    const TXmlSaveDoc::Element system = document.AddNode({}, "SYSTEM");
    document.AddTextNode(system, "GYOUMUPREFIX", m_kind.BusinessPrefix);
    document.AddTextNode(system, "VERSION", std::to_string(m_formatVersion));
    document.AddTextNode(system, "FUNCTIONID", std::to_string(m_functionId));
    document.AddTextNode(system, "CONNECTEDPROGRAMVER", m_connectedProgramVersion);
    document.AddTextNode(system, "PROGRAMNAME", m_productName);
    document.AddTextNode(system, "PROGRAMVER", m_productVersion);
}

void TComDataExport::SetBasicNode(TXmlSaveDoc& document) const
{
    const BasicLayout layout = basicLayoutOf(m_kind.BusinessPrefix, m_functionId);
    if (layout == BasicLayout::None) {
        throw EDataExportError(QStringLiteral("業務Prefixが条件に加えられていません。"),
                               EDataExportError::kNoBasicLayout, QStringLiteral("SetBasicNode(BASICﾉｰﾄﾞを作成)"));
    }
    const TXmlSaveDoc::Element basic = document.AddNode({}, "BASIC");
    document.AddTextNode(basic, "KOMONSAKINAME", m_run.CompanyName);
    auto addPeriod = [&] {
        document.AddTextNode(basic, "JIGYOUNENDOFROM", dateText(m_run.PeriodStart));
        document.AddTextNode(basic, "JIGYOUNENDOTO", dateText(m_run.PeriodEnd));
    };
    switch (layout) {
    case BasicLayout::None:
        break;
    case BasicLayout::Period:
        addPeriod();
        break;
    case BasicLayout::PeriodPattern:
        addPeriod();
        addPattern(document, basic);
        break;
    case BasicLayout::ConsumptionTax: {
        addPeriod();
        const std::string sales = m_run.AccumulationMethod != 0 ? "2" : "1";
        document.AddTextNode(basic, "HOUJINKOJINKUBUN", m_run.DataType == 2 ? "2" : "1");
        document.AddTextNode(basic, "KAZEIKUBUN", m_run.SimplifiedTaxation ? "2" : "1");
        document.AddTextNode(basic, "KEIKASHOCHIKAZEISHISAN", m_kind.BusinessPrefix == "SY13" ? "2" : "1");
        document.AddTextNode(basic, "URIAGEZEIGAKUKEISAN", sales);
        document.AddTextNode(basic, "SHIIREZEIGAKUKEISAN", m_run.SimplifiedTaxation ? std::string() : sales);
        break;
    }
    case BasicLayout::IncomeTaxKind:
        document.AddTextNode(basic, "AOSIROKUBUN", "1");
        addPeriod();
        document.AddTextNode(basic, "SYOTOKUSYURUI", std::to_string(m_run.IncomeKind));
        break;
    case BasicLayout::IncomeTaxRounding: {
        addPeriod();
        const char* rounding = m_run.RoundingMode == 1 ? "3" : m_run.RoundingMode == 2 ? "2" : "1";
        document.AddTextNode(basic, "HASUU_SYOUKYAKU", rounding);
        break;
    }
    }
}

} // namespace rendo
