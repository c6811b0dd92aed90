/*
 * Loads account names and register columns with two queries into memory, and later lookups need no
 * database. Codes lose their trailing blanks both when stored and when looked up, so padded and
 * unpadded forms meet at the same key.
 */
#include "AssetRegisterCatalog.h"

#include "data/firebird/FbStatement.h"

namespace rendo {
namespace {

// A blank is never the second byte of a double-byte character, so cutting blanks is safe in CP932.
std::string_view WithoutTrailingBlanks(std::string_view code)
{
    // A code of blanks only, or an empty one, gives an empty view.
    const std::size_t end = code.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : code.substr(0, end + 1);
}

} // namespace

void AssetRegisterCatalog::Clear()
{
    m_accounts.clear();
    m_columns.clear();
    m_read = false;
}

void AssetRegisterCatalog::Read(FbStatement& query)
{
    Clear();
    query.close();
    query.setSql("SELECT KCODE,KNAME FROM KAMOKUMST");
    for (query.open(); !query.eof(); query.next()) {
        const std::string code = query.fieldAt(0).asText();
        // emplace keeps the first name when two codes differ only in trailing blanks.
        m_accounts.emplace(WithoutTrailingBlanks(code), query.fieldAt(1).asText());
    }
    query.close();
    // System names are padded with blanks, and HasColumn compares exactly, hence the TRIM.
    query.setSql("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME='KS_SISAN'");
    for (query.open(); !query.eof(); query.next()) {
        m_columns.insert(query.fieldAt(0).asText());
    }
    query.close();
    // Set last, so an exception from either query leaves IsRead() false.
    m_read = true;
}

bool AssetRegisterCatalog::HasColumn(std::string_view name) const
{
    return m_columns.find(name) != m_columns.end();
}

const std::string* AssetRegisterCatalog::AccountName(std::string_view code) const
{
    const auto found = m_accounts.find(WithoutTrailingBlanks(code));
    return found == m_accounts.end() ? nullptr : &found->second;
}

} // namespace rendo
