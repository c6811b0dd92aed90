#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rendo {

// One logged-on operator. Texts are CP932.
struct TLoginUserListOnDefRec
{
    std::int32_t OperatorCode = 0; // the log-in code
    std::string PcName;
    std::string OpName;
};

// The operators of the group logged on now (LOGONUSERLIST of the system database), ordered
// by code, in the system transaction. Needs the data module with the system database
// connected.
class TLoginUserListOnDef
{
public:
    // Clears and fills the list for groupId, leaving out the full operator code
    // excludeOperatorCode unless it is 0. A database error is reported (where
    // "TLoginUserListOnDef.Execute"); false, with the list empty.
    bool Execute(std::int32_t groupId, std::int32_t excludeOperatorCode = 0);

    int Count() const { return static_cast<int>(m_texts.size()); }
    const std::vector<TLoginUserListOnDefRec>& Items() const { return m_items; }
    // "code:name" per entry.
    const std::vector<std::string>& Texts() const { return m_texts; }

private:
    std::vector<TLoginUserListOnDefRec> m_items;
    std::vector<std::string> m_texts;
};

} // namespace rendo
