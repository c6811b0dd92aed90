#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace rendo {

// The values of one screen as an operator left them: colours and a text of "KEY=VALUE"
// lines (CR LF between lines, CP932).
struct TGamenKeyValueRec
{
    std::array<std::int32_t, 5> LineColor{}; // LINECOLOR1 to LINECOLOR5
    std::array<std::int32_t, 2> NetColor{};  // NETCOLOR1, NETCOLOR2
    std::string SStr;

    // The value of the first line with that key (ASCII letters in any case); empty when none.
    std::string Value(std::string_view key) const;
    // Replaces the value of the first line with that key, or adds a line. A key that is
    // empty or holds "=", or a key or value with a line break, throws std::invalid_argument.
    void SetValue(std::string_view key, std::string_view value);
};

// Saves and restores a screen's values per operator (Shared().OperatorCode) in STYLECOLOR
// of the open company database, in the company transaction.
class TGamenKeyValue
{
public:
    // A database error is reported (where "TGamenKeyValue.Save"), what was started here
    // rolled back; false.
    bool Save(const std::string& styleName, const TGamenKeyValueRec& values);
    // True when the screen's values were found and read into values (otherwise values stay
    // as they are). A database error is reported (where "TGamenKeyValue.Load"); false.
    bool Load(const std::string& styleName, TGamenKeyValueRec& values);
};

} // namespace rendo
