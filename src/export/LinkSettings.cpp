#include "export/LinkSettings.h"

#include "util/Cp932.h"

#include <array>
#include <utility>

namespace rendo {

namespace {

constexpr std::string_view kDataKey = "DATA";
constexpr std::string_view kCompanyKey = "KOMONSAKI";
constexpr std::string_view kExportFileKey = "EXPORTFILE";

} // namespace

LinkSettings::LinkSettings(std::string file, std::string_view kindCode)
    : m_ini(std::move(file)), m_section(SectionOf(kindCode))
{
}

std::string LinkSettings::SectionOf(std::string_view kindCode)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> sections = {{
        {"HJ", "HOJINZEI"},
        {"HJ_G", "HOJINZEI_G"},
        {"SY", "SYOUHIZEI"},
        {"UG", "UTIWAKESYO"},
        {"UG_G", "GAIKYOUSYO"},
        {"ST", "SYOTOKUZEI"},
        {"ST_G", "SYOTOKUZEI_G"},
        {"RC", "RENKETUNOUZEI"},
        {"RC_G", "RENKETUNOUZEI_G"},
        {"GC", "GROUPTSUSAN"},
        {"GC_G", "GROUPTSUSAN_G"},
    }};
    for (const auto& [kind, section] : sections) {
        if (kind == kindCode) {
            return std::string(section);
        }
    }
    return {};
}

LinkSettingsValues LinkSettings::read(bool withExportFile) const
{
    LinkSettingsValues values;
    if (m_section.empty()) {
        return values;
    }
    values.DataKey = m_ini.readString(m_section, kDataKey, "");
    values.CompanyName = m_ini.readString(m_section, kCompanyKey, "");
    if (withExportFile) {
        values.ExportFile = FromCp932(m_ini.readString(m_section, kExportFileKey, "")).toStdString();
    }
    return values;
}

bool LinkSettings::write(const LinkSettingsValues& values, bool withExportFile)
{
    if (m_section.empty()) {
        return true;
    }
    std::vector<IniFile::KeyValue> keys = {{std::string(kDataKey), values.DataKey},
                                           {std::string(kCompanyKey), values.CompanyName}};
    if (withExportFile) {
        bool lossless = false;
        std::string path = ToCp932(QString::fromStdString(values.ExportFile), &lossless);
        keys.emplace_back(std::string(kExportFileKey), lossless ? std::move(path) : std::string());
    }
    return m_ini.writeValues({{m_section, std::move(keys)}});
}

} // namespace rendo
