#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

namespace rendo {

class FbStatement;

// What the open company's asset register offers the schedule loaders, read once per export
// so that their queries name only the columns they read and need no join: the chart of
// accounts (KAMOKUMST, a few dozen rows) and the columns the register (KS_SISAN) has.
//
// Account codes are matched as the engine matches them in a join: bytes compared as they
// are, trailing blanks not counted, and a NULL code matching nothing. Texts are CP932.
class AssetRegisterCatalog
{
public:
    // Reads both through query, in the transaction running; the query is left closed.
    // Database errors pass on (EFirebirdError) and leave the catalogue unread.
    void Read(FbStatement& query);
    bool IsRead() const { return m_read; }
    void Clear();

    // The register has a column of that name (upper case); false for a register that does not exist.
    bool HasColumn(std::string_view name) const;
    bool HasColumns() const { return !m_columns.empty(); }
    // The account name of a code (empty for a NULL name), or nullptr when the chart has no such code.
    const std::string* AccountName(std::string_view code) const;

private:
    std::map<std::string, std::string, std::less<>> m_accounts; // by code without trailing blanks
    std::set<std::string, std::less<>> m_columns;
    bool m_read = false;
};

} // namespace rendo
