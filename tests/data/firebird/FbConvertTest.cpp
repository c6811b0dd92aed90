#include "data/firebird/FbConvert.h"
#include "data/firebird/FbError.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace rendo {
namespace {

// One value laid out as the client library lays it out in a message buffer.
class MessageValue
{
public:
    template <class T>
    MessageValue(unsigned type, T raw, int scale = 0) : m_bytes(sizeof raw), m_type(type), m_scale(scale)
    {
        FbConvert::WriteAs(m_bytes.data(), raw);
    }
    // A CHAR of that many bytes, or a VARCHAR (length word, then the bytes).
    static MessageValue text(unsigned type, const std::string& bytes)
    {
        MessageValue value(type, std::uint8_t{0});
        value.m_bytes.clear();
        if (type == SQL_VARYING) {
            value.m_bytes.resize(sizeof(unsigned short));
            FbConvert::WriteAs(value.m_bytes.data(), static_cast<unsigned short>(bytes.size()));
        }
        value.m_bytes.insert(value.m_bytes.end(), bytes.begin(), bytes.end());
        value.m_length = static_cast<unsigned>(bytes.size());
        return value;
    }
    static MessageValue null(unsigned type)
    {
        MessageValue value(type, ISC_INT64{0});
        value.m_null = true;
        return value;
    }

    FbColumnValue view() const
    {
        return FbColumnValue{
            "C", m_type, m_scale, m_length ? m_length : static_cast<unsigned>(m_bytes.size()), m_bytes.data(), m_null};
    }

private:
    std::vector<unsigned char> m_bytes;
    unsigned m_type;
    int m_scale;
    unsigned m_length = 0;
    bool m_null = false;
};

ISC_TIMESTAMP stamp(ISC_DATE date, ISC_TIME time)
{
    ISC_TIMESTAMP result;
    result.timestamp_date = date;
    result.timestamp_time = time;
    return result;
}

constexpr ISC_DATE kDayZero = 15018;         // 30 December 1899 in the engine's count
constexpr ISC_TIME kTicksPerHour = 36000000; // the engine's time counts 1/10000 s

// Runs f and returns the engine code of the EFirebirdError it throws (0 when it throws none).
long long errorCodeOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EFirebirdError& e) {
        return e.errorCode();
    }
    return 0;
}

// NUMERIC(18,4) travels exactly, at its extremes too; every other scale and kind reaches a
// currency value or an integer rounded half to even, and its text is the shortest decimal.
TEST(FbConvert, ScaledNumbersConvertExactlyAndRoundHalfToEven)
{
    const struct
    {
        MessageValue value;
        const char* text;
        Currency currency;
        std::int64_t integer;
    } cases[] = {
        {{SQL_INT64, ISC_INT64{INT64_MAX}, -4}, "922337203685477.5807", INT64_MAX, 922337203685478},
        {{SQL_INT64, ISC_INT64{INT64_MIN}, -4}, "-922337203685477.5808", INT64_MIN, -922337203685478},
        {{SQL_INT64, ISC_INT64{-1}, -4}, "-0.0001", -1, 0},
        {{SQL_INT64, ISC_INT64{25000}, -4}, "2.5", 25000, 2},
        {{SQL_INT64, ISC_INT64{35000}, -4}, "3.5", 35000, 4},
        {{SQL_INT64, ISC_INT64{-25000}, -4}, "-2.5", -25000, -2},
        {{SQL_INT64, ISC_INT64{0}, -4}, "0", 0, 0},
        {{SQL_SHORT, short{-12345}, -2}, "-123.45", -1234500, -123},
        {{SQL_LONG, ISC_LONG{1234550}, -6}, "1.23455", 12346, 1},
        {{SQL_LONG, ISC_LONG{1234450}, -6}, "1.23445", 12344, 1},
        {{SQL_INT64, ISC_INT64{5}, -40}, "0.0000000000000000000000000000000000000005", 0, 0},
        {{SQL_LONG, ISC_LONG{-42}, 0}, "-42", -420000, -42},
        {{SQL_LONG, ISC_LONG{5}, 2}, "500", 5000000, 500},
        {{SQL_DOUBLE, 1.03125}, "1.03125", 10312, 1},
        {{SQL_DOUBLE, -1.09375}, "-1.09375", -10938, -1},
        {{SQL_FLOAT, 2.5f}, "2.5", 25000, 2},
        {{SQL_BOOLEAN, std::uint8_t{1}}, "True", 10000, 1},
    };
    for (const auto& c : cases) {
        const FbColumnValue value = c.value.view();
        EXPECT_EQ(FbConvert::ToText(value), c.text);
        EXPECT_EQ(FbConvert::ToCurrency(value), c.currency) << c.text;
        EXPECT_EQ(FbConvert::ToInteger(value), c.integer) << c.text;
    }
    EXPECT_DOUBLE_EQ(FbConvert::ToDouble(MessageValue(SQL_INT64, ISC_INT64{-12345}, -4).view()), -1.2345);
    EXPECT_DOUBLE_EQ(FbConvert::ToDouble(MessageValue(SQL_LONG, ISC_LONG{5}, 2).view()), 500);
}

// A value that does not fit the 64-bit result is refused with the engine's overflow code,
// never wrapped; a zero fits at any scale.
TEST(FbConvert, OutOfRangeValuesAreRefusedAsOverflow)
{
    const struct
    {
        const char* what;
        std::function<void()> convert;
    } refused[] = {
        {"bigint as currency", [] { FbConvert::ToCurrency(MessageValue(SQL_INT64, ISC_INT64{INT64_MAX}).view()); }},
        {"scale 19 as integer", [] { FbConvert::ToInteger(MessageValue(SQL_LONG, ISC_LONG{1}, 19).view()); }},
        {"huge double as integer", [] { FbConvert::ToInteger(MessageValue(SQL_DOUBLE, 1e19).view()); }},
        {"NaN as currency", [] { FbConvert::ToCurrency(MessageValue(SQL_DOUBLE, std::nan("")).view()); }},
        {"integer text", [] { FbConvert::TextToInteger("99999999999999999999"); }},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(errorCodeOf(c.convert), EFirebirdError::kArithmeticError) << c.what;
    }
    EXPECT_EQ(FbConvert::ToInteger(MessageValue(SQL_LONG, ISC_LONG{0}, 19).view()), 0);
    EXPECT_EQ(FbConvert::ToCurrency(MessageValue(SQL_INT64, ISC_INT64{922337203685477}).view()), 9223372036854770000);
}

// Text reads as a number with blanks around it and a leading "+"; anything else (a decimal
// for an integer, full-width digits, nothing) is the engine's conversion error.
TEST(FbConvert, TextParsesAsNumbersOrRaisesTheConversionError)
{
    EXPECT_EQ(FbConvert::TextToInteger(" 42 "), 42);
    EXPECT_EQ(FbConvert::TextToInteger("\t-3\t"), -3);
    EXPECT_EQ(FbConvert::TextToInteger("+7"), 7);
    EXPECT_DOUBLE_EQ(FbConvert::TextToDouble(" 12.50 "), 12.5);
    EXPECT_EQ(FbConvert::TextToCurrency("12.50"), 125000);
    EXPECT_EQ(FbConvert::ToInteger(MessageValue::text(SQL_TEXT, "  17  ").view()), 17);
    EXPECT_EQ(FbConvert::ToCurrency(MessageValue::text(SQL_VARYING, "-0.00005").view()), 0);

    const struct
    {
        const char* what;
        std::function<void()> convert;
    } refused[] = {
        {"decimal as integer", [] { FbConvert::TextToInteger("12.5"); }},
        {"full-width digits", [] { FbConvert::TextToInteger("\x82\x50\x82\x51"); }},
        {"empty integer", [] { FbConvert::TextToInteger(""); }},
        {"blank number", [] { FbConvert::TextToDouble("  "); }},
        {"word as amount", [] { FbConvert::TextToCurrency("yen"); }},
        {"number as date", [] { FbConvert::ToDate(MessageValue(SQL_INT64, ISC_INT64{1}).view()); }},
        {"blob id as date", [] { FbConvert::ToDate(MessageValue(SQL_BLOB, ISC_INT64{1}).view()); }},
        {"date as integer", [] { FbConvert::ToInteger(MessageValue(SQL_TYPE_DATE, kDayZero).view()); }},
        {"date as currency", [] { FbConvert::ToCurrency(MessageValue(SQL_TYPE_DATE, kDayZero).view()); }},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(errorCodeOf(c.convert), EFirebirdError::kConversionError) << c.what;
    }
}

// CP932 bytes come out as stored: CHAR with its padding, VARCHAR to its length word, the NEC
// and IBM extensions, a backslash byte and a NUL included.
TEST(FbConvert, TextsKeepTheirBytes)
{
    const std::string bytes("\x87\x40\x87\x8A\xED\x40\xFA\x40\x95\x5C\x00\x41  ", 14);
    EXPECT_EQ(FbConvert::ToText(MessageValue::text(SQL_TEXT, bytes).view()), bytes);
    EXPECT_EQ(FbConvert::ToText(MessageValue::text(SQL_VARYING, bytes).view()), bytes);
    EXPECT_EQ(FbConvert::ToText(MessageValue::text(SQL_VARYING, "").view()), "");
}

// Dates count days from 30 December 1899 with the time as the fraction; before day 0 the
// fraction still counts forward from midnight. The texts leave out a midnight time.
TEST(FbConvert, DatesKeepTheirFractions)
{
    const TDateTime afternoon = EncodeDate(2024, 3, 15) + (13 * 3600 + 45 * 60 + 30.25) / 86400.0;
    const auto afternoonDate = static_cast<ISC_DATE>(EncodeDate(2024, 3, 15)) + kDayZero;
    const ISC_TIME afternoonTime = 13 * kTicksPerHour + 45 * 600000 + 302500;
    const struct
    {
        MessageValue value;
        TDateTime date;
        const char* text;
    } cases[] = {
        {{SQL_TIMESTAMP, stamp(afternoonDate, afternoonTime)}, afternoon, "2024/03/15 13:45:30"},
        {{SQL_TIMESTAMP, stamp(afternoonDate, 0)}, EncodeDate(2024, 3, 15), "2024/03/15"},
        {{SQL_TIMESTAMP, stamp(kDayZero, 0)}, 0, "1899/12/30"},
        {{SQL_TIMESTAMP, stamp(kDayZero - 1, 6 * kTicksPerHour)}, -1.25, "1899/12/29 06:00:00"},
        {{SQL_TYPE_DATE, afternoonDate}, EncodeDate(2024, 3, 15), "2024/03/15"},
        {{SQL_TYPE_TIME, ISC_TIME{6 * kTicksPerHour}}, 0.25, "06:00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FbConvert::ToDate(c.value.view()), c.date) << c.text;
        EXPECT_EQ(FbConvert::ToDouble(c.value.view()), c.date) << c.text;
        EXPECT_EQ(FbConvert::ToText(c.value.view()), c.text);
    }

    const struct
    {
        TDateTime date;
        ISC_DATE iscDate;
        ISC_TIME iscTime;
    } stamps[] = {
        {afternoon, afternoonDate, afternoonTime},
        {0, kDayZero, 0},
        {-1.25, kDayZero - 1, 6 * kTicksPerHour},
        {1 - 1e-12, kDayZero, 864000000 - 1}, // rounding never reaches the next day
    };
    for (const auto& c : stamps) {
        const ISC_TIMESTAMP result = FbConvert::ToTimestamp(c.date);
        EXPECT_EQ(result.timestamp_date, c.iscDate) << c.date;
        EXPECT_EQ(result.timestamp_time, c.iscTime) << c.date;
    }
    for (const TDateTime notADate : {std::nan(""), std::numeric_limits<double>::infinity(), 1e9}) {
        EXPECT_EQ(errorCodeOf([&] { FbConvert::ToTimestamp(notADate); }), EFirebirdError::kConversionError) << notADate;
    }
    EXPECT_EQ(FbConvert::DateToText(afternoon, false), "2024/03/15");
}

// NULL reads as 0 or "" whatever the column's type, a NULL date as day 0.
TEST(FbConvert, NullReadsAsZeroOrEmpty)
{
    for (const unsigned type : {SQL_TIMESTAMP, SQL_TYPE_DATE, SQL_INT64, SQL_VARYING, SQL_BLOB}) {
        const MessageValue null = MessageValue::null(type);
        EXPECT_EQ(FbConvert::ToDate(null.view()), 0.0) << type;
        EXPECT_EQ(FbConvert::ToText(null.view()), "") << type;
        EXPECT_EQ(FbConvert::ToInteger(null.view()), 0) << type;
        EXPECT_EQ(FbConvert::ToDouble(null.view()), 0.0) << type;
        EXPECT_EQ(FbConvert::ToCurrency(null.view()), 0) << type;
    }
}

// The texts a value takes as a blob parameter.
TEST(FbConvert, ValuesWrittenAsText)
{
    EXPECT_EQ(FbConvert::ScaledToText(-1, -4), "-0.0001");
    EXPECT_EQ(FbConvert::ScaledToText(123400, -4), "12.34");
    EXPECT_EQ(FbConvert::ScaledToText(0, 3), "0");
    EXPECT_EQ(FbConvert::DoubleToText(0.1), "0.1");
    EXPECT_EQ(FbConvert::DoubleToText(1.0 / 3), "0.333333333333333");
}

} // namespace
} // namespace rendo
