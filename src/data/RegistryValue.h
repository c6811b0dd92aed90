#pragma once

#include "calendar/DateCalc.h"
#include "util/Currency.h"

#include <cstdint>
#include <string>

namespace rendo {

// A value of the typed registries (ACCREG of a company, SYSREG of the system). Values are
// stored as text; the type name given with a read or write decides how that text is read or
// written, whatever type name the row holds.
class TRegValue
{
public:
    enum class Kind
    {
        Text,
        Bool,
        Integer,
        Currency,
        Real,
        Date,
    };

    TRegValue() = default;
    static TRegValue Text(std::string text);
    static TRegValue Bool(bool flag);
    static TRegValue Integer(std::int64_t value);
    static TRegValue Amount(Currency value);
    static TRegValue Real(double value);
    // A date, or a date and time (days since 30 December 1899).
    static TRegValue Date(TDateTime value);

    Kind kind() const { return m_kind; }
    // Every kind converts to every other as the stored text would: a number's decimal text,
    // "TRUE"/"FALSE", a text parsed as the kind asked for (0 when it is not one).
    std::string asText() const;
    bool asBool() const;
    std::int64_t asInteger() const;
    Currency asCurrency() const;
    double asReal() const;
    TDateTime asDate() const;

    friend bool operator==(const TRegValue&, const TRegValue&) = default;

private:
    Kind m_kind = Kind::Text;
    std::string m_text;
    std::int64_t m_integer = 0;
    double m_real = 0;
};

// Which registry a conversion is for: they differ in the "論理" rule and in the types known.
enum class RegistryKind
{
    Company,
    System,
};

// The type names as stored (CP932): "文字", "論理", "日付", "整数", "金額", "実数", "日時".
const std::string& RegTypeText();
const std::string& RegTypeBool();
const std::string& RegTypeDate();
const std::string& RegTypeInteger();
const std::string& RegTypeCurrency();
const std::string& RegTypeReal();
const std::string& RegTypeDateTime();

// What a read of a type unknown to the registry gives.
inline constexpr const char* kDataTypeError = "Data Type Error";

// The stored text read as the type: an empty text is read as " " first; an unknown type
// gives the text "Data Type Error".
TRegValue RegTextToValue(const std::string& text, const std::string& type, RegistryKind registry);
// The value written as the stored text of the type. A type the registry does not know
// writes the value's plain text.
std::string RegValueToText(const TRegValue& value, const std::string& type, RegistryKind registry);

} // namespace rendo
