#pragma once

#include "calendar/DateCalc.h"

#include <QString>
#include <string>
#include <string_view>

namespace rendo {

// The operator's era display setting (era dates when on, Western dates when off);
// read at log-on with the other user settings. Off until set.
void SetEraDisplay(bool on);
bool EraDisplay();

// A date as stored text: kind 2 "yy/mm/dd", kind 4 "yyyy/mm/dd", any other kind
// "yyyy/mm/dd hh:nn"; empty for the date 0.
std::string DateText(int kind, TDateTime date);
// "yyyy/m/d" with an optional " h:n" or " h:n:s" (also "-" between the date parts);
// 0 when the text is not a date.
TDateTime TextToDate(std::string_view text);

// A date by a Delphi-style pattern: y, yy (two digits), yyy, yyyy; m, mm; d, dd; h, hh;
// n, nn; s, ss; "/" and ":" as separators; text in quotes and any other character as is.
// Empty when the date is outside the calendar.
QString FormatDatePattern(const QString& pattern, TDateTime date);

// "from ～ to": era sign and two-digit era year ("R 05/04/01") with the era display on,
// "yyyy/mm/dd" with it off.
QString PeriodText(TDateTime from, TDateTime to);
// Dates with 年月日 for the screens; kind 0 no era text (result trimmed), 1 the era
// name, 2 the era sign.
QString DateTextKanji(const QString& pattern, int kind, TDateTime date);
// The same with "/" patterns; kind 3 is the era sign with every space removed.
QString DateTextSlash(const QString& pattern, int kind, TDateTime date);

} // namespace rendo
