#pragma once

#include "calendar/DateCalc.h"
#include "util/Currency.h"

#include <cstdint>
#include <cstring>
#include <ibase.h>
#include <string>
#include <string_view>

namespace rendo {

// One value of a message buffer as the client library lays it out: the column's type, scale
// and byte length from the metadata, where its bytes start, and whether it is NULL. A view: the
// buffer and the name must outlive it.
struct FbColumnValue
{
    std::string_view name; // the column's, for error messages
    unsigned type = 0;
    int scale = 0;
    unsigned length = 0;
    const unsigned char* data = nullptr;
    bool isNull = false;
};

// The conversions between the engine's values and ours, as dataset fields make them (the rules
// are those of FbStatement::Field). Every reading of NULL gives 0 or "". Text that is no number
// throws EFirebirdError with the engine's conversion code, a value out of range the engine's
// overflow code; nothing else is changed by a failure.
namespace FbConvert {

// Reading a column: text columns as the stored bytes (CHAR padded), numbers as their shortest
// decimal text, DATE "YYYY/MM/DD", TIMESTAMP "YYYY/MM/DD HH:MM:SS" (no time at midnight),
// TIME "HH:MM:SS", BOOLEAN "True"/"False". A blob's bytes are not in the message: the
// statement reads them and parses them with the Text... functions below.
std::string ToText(const FbColumnValue& value);
// Scaled and floating values rounded half to even; text parsed as TextToInteger.
std::int64_t ToInteger(const FbColumnValue& value);
// A date or time gives its day number.
double ToDouble(const FbColumnValue& value);
// To 1/10000, rounded half to even; TRUE is 1.
Currency ToCurrency(const FbColumnValue& value);
// DATE, TIMESTAMP and TIME as days since 30 December 1899 (the fraction the time of day; before
// day 0 the fraction still counts forward from midnight); any other type throws.
TDateTime ToDate(const FbColumnValue& value);

// Text read as a number: blanks (spaces, tabs) around it and a leading "+" are allowed.
std::int64_t TextToInteger(std::string_view text);
double TextToDouble(std::string_view text);
Currency TextToCurrency(std::string_view text);

// The text a value of ours takes where the engine wants text (a blob parameter).
std::string ScaledToText(std::int64_t value, int scale);
std::string DoubleToText(double value);
std::string DateToText(TDateTime value, bool withTime);

// A TIMESTAMP for the engine, to its 1/10000 s; a value that is no date throws the conversion error.
ISC_TIMESTAMP ToTimestamp(TDateTime value);

// Unaligned reads and writes of the message buffer.
template <class T>
T ReadAs(const unsigned char* data)
{
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

template <class T>
void WriteAs(unsigned char* data, T value)
{
    std::memcpy(data, &value, sizeof value);
}

} // namespace FbConvert

} // namespace rendo
