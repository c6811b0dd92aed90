#include "RegistryValue.h"

#include "util/Cp932.h"
#include "util/DateTexts.h"
#include "util/ShiftJisText.h"
#include "util/ValueFormat.h"

#include <QString>
#include <array>
#include <charconv>
#include <cstdio>

namespace rendo {
namespace {

std::string_view TrimSpacesAndTabs(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

std::int64_t ParseInteger(std::string_view text)
{
    text = TrimSpacesAndTabs(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return (error == std::errc() && end == text.data() + text.size() && !text.empty()) ? value : 0;
}

double ParseReal(std::string_view text)
{
    text = TrimSpacesAndTabs(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return (error == std::errc() && end == text.data() + text.size() && !text.empty()) ? value : 0;
}

std::string RealText(double value)
{
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return error == std::errc() ? std::string(buffer.data(), end) : std::string("0");
}

// "yyyy/mm/dd hh:nn:ss".
std::string DateTimeText(TDateTime value)
{
    const YearMonthDay day = DecodeDate(value);
    const TimeOfDay time = DecodeTime(value);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d %02d:%02d:%02d", day.year, day.month, day.day, time.hour,
                  time.minute, time.second);
    return buffer;
}

} // namespace

TRegValue TRegValue::Text(std::string text)
{
    TRegValue v;
    v.m_kind = Kind::Text;
    v.m_text = std::move(text);
    return v;
}

TRegValue TRegValue::Bool(bool flag)
{
    TRegValue v;
    v.m_kind = Kind::Bool;
    v.m_integer = flag ? 1 : 0;
    return v;
}

TRegValue TRegValue::Integer(std::int64_t value)
{
    TRegValue v;
    v.m_kind = Kind::Integer;
    v.m_integer = value;
    return v;
}

TRegValue TRegValue::Amount(Currency value)
{
    TRegValue v;
    v.m_kind = Kind::Currency;
    v.m_integer = value;
    return v;
}

TRegValue TRegValue::Real(double value)
{
    TRegValue v;
    v.m_kind = Kind::Real;
    v.m_real = value;
    return v;
}

TRegValue TRegValue::Date(TDateTime value)
{
    TRegValue v;
    v.m_kind = Kind::Date;
    v.m_real = value;
    return v;
}

std::string TRegValue::asText() const
{
    switch (m_kind) {
    case Kind::Text:
        return m_text;
    case Kind::Bool:
        return BoolText(m_integer != 0);
    case Kind::Integer:
        return std::to_string(m_integer);
    case Kind::Currency:
        return CurrencyToText(m_integer);
    case Kind::Real:
        return RealText(m_real);
    case Kind::Date:
        return DateText(4, m_real);
    }
    return m_text;
}

bool TRegValue::asBool() const
{
    switch (m_kind) {
    case Kind::Text:
        return UpperAscii(m_text) == "TRUE";
    case Kind::Real:
    case Kind::Date:
        return m_real != 0;
    default:
        return m_integer != 0;
    }
}

std::int64_t TRegValue::asInteger() const
{
    switch (m_kind) {
    case Kind::Text:
        return ParseInteger(m_text);
    case Kind::Currency:
        return m_integer / kCurrencyScale;
    case Kind::Real:
    case Kind::Date:
        return static_cast<std::int64_t>(m_real);
    default:
        return m_integer;
    }
}

Currency TRegValue::asCurrency() const
{
    switch (m_kind) {
    case Kind::Text:
        return TextToCurrency(m_text);
    case Kind::Currency:
        return m_integer;
    case Kind::Real:
    case Kind::Date:
        return TextToCurrency(RealText(m_real));
    default:
        return CurrencyFromYen(m_integer);
    }
}

double TRegValue::asReal() const
{
    switch (m_kind) {
    case Kind::Text:
        return ParseReal(m_text);
    case Kind::Currency:
        return static_cast<double>(m_integer) / kCurrencyScale;
    case Kind::Real:
    case Kind::Date:
        return m_real;
    default:
        return static_cast<double>(m_integer);
    }
}

TDateTime TRegValue::asDate() const
{
    switch (m_kind) {
    case Kind::Text:
        return TextToDate(m_text);
    case Kind::Real:
    case Kind::Date:
        return m_real;
    default:
        return static_cast<double>(asInteger());
    }
}

const std::string& RegTypeText()
{
    static const std::string name = ToCp932(QStringLiteral("文字"));
    return name;
}
const std::string& RegTypeBool()
{
    static const std::string name = ToCp932(QStringLiteral("論理"));
    return name;
}
const std::string& RegTypeDate()
{
    static const std::string name = ToCp932(QStringLiteral("日付"));
    return name;
}
const std::string& RegTypeInteger()
{
    static const std::string name = ToCp932(QStringLiteral("整数"));
    return name;
}
const std::string& RegTypeCurrency()
{
    static const std::string name = ToCp932(QStringLiteral("金額"));
    return name;
}
const std::string& RegTypeReal()
{
    static const std::string name = ToCp932(QStringLiteral("実数"));
    return name;
}
const std::string& RegTypeDateTime()
{
    static const std::string name = ToCp932(QStringLiteral("日時"));
    return name;
}

TRegValue RegTextToValue(const std::string& stored, const std::string& type, RegistryKind registry)
{
    const std::string text = stored.empty() ? std::string(" ") : stored;
    const bool company = registry == RegistryKind::Company;
    if (type == RegTypeText()) {
        return TRegValue::Text(text);
    }
    if (type == RegTypeBool()) {
        return TRegValue::Bool(company ? UpperAscii(text) == "TRUE" : text == "TRUE");
    }
    if (type == RegTypeDate()) {
        return TRegValue::Date(TextToDate(TrimSpacesAndTabs(text)));
    }
    if (type == RegTypeInteger()) {
        return TRegValue::Integer(ParseInteger(text));
    }
    if (type == RegTypeCurrency()) {
        return TRegValue::Amount(TextToCurrency(text));
    }
    if (company && type == RegTypeReal()) {
        return TRegValue::Real(ParseReal(text));
    }
    if (company && type == RegTypeDateTime()) {
        return TRegValue::Date(TextToDate(TrimSpacesAndTabs(text)));
    }
    return TRegValue::Text(kDataTypeError);
}

std::string RegValueToText(const TRegValue& value, const std::string& type, RegistryKind registry)
{
    const bool company = registry == RegistryKind::Company;
    if (type == RegTypeBool()) {
        return BoolText(value.asBool());
    }
    if (type == RegTypeDate()) {
        return DateText(4, value.asDate());
    }
    if (type == RegTypeInteger()) {
        return std::to_string(value.asInteger());
    }
    if (type == RegTypeCurrency()) {
        return CurrencyToText(value.asCurrency());
    }
    if (company && type == RegTypeReal()) {
        return RealText(value.asReal());
    }
    if (company && type == RegTypeDateTime()) {
        return DateTimeText(value.asDate());
    }
    return value.asText();
}

} // namespace rendo
