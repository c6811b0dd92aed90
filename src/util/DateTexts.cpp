#include "DateTexts.h"

#include "Cp932.h"
#include "calendar/Wareki.h"

#include <atomic>
#include <cstdio>
#include <initializer_list>
#include <string>

namespace rendo {
namespace {

std::atomic<bool> g_eraDisplay{false};

QString Printf(const char* format, auto... args)
{
    char buffer[160];
    std::snprintf(buffer, sizeof(buffer), format, args...);
    return QString::fromUtf8(buffer);
}

int TwoDigitYear(int year)
{
    return year % 100;
}

QString EraText(const TWarekiRec& wareki, int kind)
{
    switch (kind) {
    case 1:
        return FromCp932(wareki.EraName);
    case 2:
    case 3:
        return FromCp932(wareki.EraSign);
    default:
        return QString();
    }
}

bool IsOneOf(const QString& pattern, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (pattern == QString::fromUtf8(name)) {
            return true;
        }
    }
    return false;
}

QString RemoveAllSpaces(QString text)
{
    text.remove(QChar(' '));
    text.remove(QChar(0x3000));
    return text;
}

QString Finish(QString text, int kind)
{
    if (kind == 3) {
        return RemoveAllSpaces(text);
    }
    if (kind != 1 && kind != 2) {
        return text.trimmed();
    }
    return text;
}

} // namespace

void SetEraDisplay(bool on)
{
    g_eraDisplay = on;
}

bool EraDisplay()
{
    return g_eraDisplay;
}

std::string DateText(int kind, TDateTime date)
{
    if (date == 0 || !IsValidDate(date)) {
        return std::string();
    }
    const QString pattern = kind == 2   ? QStringLiteral("yy/mm/dd")
                            : kind == 4 ? QStringLiteral("yyyy/mm/dd")
                                        : QStringLiteral("yyyy/mm/dd hh:nn");
    return FormatDatePattern(pattern, date).toStdString();
}

TDateTime TextToDate(std::string_view text)
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    char sep1 = 0;
    char sep2 = 0;
    int consumed = 0;
    const std::string owned(text);
    const int fields = std::sscanf(owned.c_str(), " %4d%c%2d%c%2d%n", &year, &sep1, &month, &sep2, &day, &consumed);
    if (fields < 5 || sep1 != sep2 || (sep1 != '/' && sep1 != '-')) {
        return 0;
    }
    std::string rest = owned.substr(static_cast<std::size_t>(consumed));
    int timeConsumed = 0;
    if (rest.find_first_not_of(' ') != std::string::npos) {
        const int timeFields =
            std::sscanf(rest.c_str(), " %2d:%2d%n:%2d%n", &hour, &minute, &timeConsumed, &second, &timeConsumed);
        if (timeFields < 2 ||
            rest.find_first_not_of(' ', static_cast<std::size_t>(timeConsumed)) != std::string::npos || hour > 23 ||
            minute > 59 || second > 59 || hour < 0 || minute < 0 || second < 0) {
            return 0;
        }
    }
    TDateTime date = 0;
    if (!TryEncodeDate(year, month, day, date)) {
        return 0;
    }
    return date + (hour * 3600 + minute * 60 + second) / 86400.0;
}

QString FormatDatePattern(const QString& pattern, TDateTime date)
{
    const YearMonthDay ymd = DecodeDate(date);
    if (ymd.year == 0) {
        return QString();
    }
    const TimeOfDay time = DecodeTime(date);
    QString out;
    bool lastWasHour = false;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        const QChar lower = c.toLower();
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern.at(i + run).toLower() == lower) {
            ++run;
        }
        if (c == QChar('"') || c == QChar('\'')) {
            const qsizetype close = pattern.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? pattern.size() : close;
            out += pattern.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (lower == QChar('y')) {
            out += run <= 2 ? Printf("%02d", TwoDigitYear(ymd.year)) : Printf("%04d", ymd.year);
        } else if (lower == QChar('m')) {
            const int value = lastWasHour ? time.minute : ymd.month;
            out += run >= 2 ? Printf("%02d", value) : Printf("%d", value);
        } else if (lower == QChar('d')) {
            out += run >= 2 ? Printf("%02d", ymd.day) : Printf("%d", ymd.day);
        } else if (lower == QChar('h')) {
            out += run >= 2 ? Printf("%02d", time.hour) : Printf("%d", time.hour);
        } else if (lower == QChar('n')) {
            out += run >= 2 ? Printf("%02d", time.minute) : Printf("%d", time.minute);
        } else if (lower == QChar('s')) {
            out += run >= 2 ? Printf("%02d", time.second) : Printf("%d", time.second);
        } else {
            out += pattern.mid(i, run);
        }
        if (lower != QChar(':') && lower != QChar(' ')) {
            lastWasHour = lower == QChar('h');
        }
        i += run;
    }
    return out;
}

QString PeriodText(TDateTime from, TDateTime to)
{
    auto one = [](TDateTime date) {
        if (EraDisplay()) {
            const TWarekiRec w = ToWareki(date);
            return Printf("%s %.2d/%.2d/%.2d", FromCp932(w.EraSign).toUtf8().constData(), w.Year, w.Month, w.Day);
        }
        return FormatDatePattern(QStringLiteral("yyyy/mm/dd"), date);
    };
    return one(from) + QStringLiteral(" ～ ") + one(to);
}

QString DateTextKanji(const QString& pattern, int kind, TDateTime date)
{
    if (!IsValidDate(date)) {
        return QString();
    }
    const auto is = [&pattern](std::initializer_list<const char*> names) { return IsOneOf(pattern, names); };
    if (EraDisplay()) {
        const TWarekiRec w = ToWareki(date);
        const QByteArray era = EraText(w, kind).toUtf8();
        const char* e = era.constData();
        QString text;
        if (is({"yyyy年mm月dd日", "yy年mm月dd日"})) {
            text = Printf("%s %.2d年%.2d月%.2d日", e, w.Year, w.Month, w.Day);
        } else if (is({"yyyy年mm月", "yy年mm月"})) {
            text = Printf("%s %.2d年%.2d月", e, w.Year, w.Month);
        } else if (is({"yyyy年", "yy年"})) {
            text = Printf("%s %.2d年", e, w.Year);
        } else if (is({"yyyy年m月d日", "yy年m月d日", "y年m月d日"})) {
            text = Printf("%s %2d年%2d月%2d日", e, w.Year, w.Month, w.Day);
        } else if (is({"yyyy年m月", "yy年m月", "y年m月"})) {
            text = Printf("%s %2d年%2d月", e, w.Year, w.Month);
        } else if (is({"y年", "y"})) {
            text = Printf("%s %d年", e, w.Year);
        } else if (is({"yyyy年 m月 d日", "yy年 m月 d日", "y年 m月 d日"})) {
            text = Printf("%s %2d年 %d月 %d日", e, w.Year, w.Month, w.Day);
        } else if (is({"yyyy年 m月", "yy年 m月", "y年 m月"})) {
            text = Printf("%s %2d年 %d月", e, w.Year, w.Month);
        } else if (is({"yyyy年 mm月 dd日", "yy年 mm月 dd日"})) {
            text = Printf("%s %.2d年 %.2d月 %.2d日", e, w.Year, w.Month, w.Day);
        } else if (is({"yyyy年 mm月", "yy年 mm月"})) {
            text = Printf("%s %.2d年 %.2d月", e, w.Year, w.Month);
        } else {
            return QString();
        }
        return kind == 1 || kind == 2 ? text : text.trimmed();
    }
    const YearMonthDay d = DecodeDate(date);
    const int yy = TwoDigitYear(d.year);
    if (is({"yyyy年m月d日"})) {
        return Printf("%4d年%2d月%2d日", d.year, d.month, d.day);
    }
    if (is({"yy年m月d日", "y年m月d日"})) {
        return Printf("%2d年%2d月%2d日", yy, d.month, d.day);
    }
    if (is({"yyyy年m月"})) {
        return Printf("%4d年%2d月", d.year, d.month);
    }
    if (is({"yy年m月", "y年m月"})) {
        return Printf("%.2d年%2d月", yy, d.month);
    }
    if (is({"y年", "y"})) {
        return Printf("%4d年", d.year);
    }
    if (is({"yyyy年 m月 d日"})) {
        return Printf("%4d年 %d月 %d日", d.year, d.month, d.day);
    }
    if (is({"yyyy年 m月"})) {
        return Printf("%4d年 %d月", d.year, d.month);
    }
    if (is({"yy年 m月 d日", "y年 m月 d日"})) {
        return Printf("%.2d年 %d月 %d日", yy, d.month, d.day);
    }
    if (is({"yy年 m月", "y年 m月"})) {
        return Printf("%.2d年 %d月", yy, d.month);
    }
    return FormatDatePattern(pattern, date);
}

QString DateTextSlash(const QString& pattern, int kind, TDateTime date)
{
    if (!IsValidDate(date)) {
        return QString();
    }
    const auto is = [&pattern](std::initializer_list<const char*> names) { return IsOneOf(pattern, names); };
    if (EraDisplay()) {
        const TWarekiRec w = ToWareki(date);
        const QByteArray era = EraText(w, kind).toUtf8();
        const char* e = era.constData();
        QString text;
        if (is({"yyyy/mm/dd", "yy/mm/dd"})) {
            text = Printf("%s %.2d/%.2d/%.2d", e, w.Year, w.Month, w.Day);
        } else if (is({"yyyy/mm", "yy/mm"})) {
            text = Printf("%s %.2d/%.2d", e, w.Year, w.Month);
        } else if (is({"yyyy", "yy"})) {
            text = Printf("%s %.2d", e, w.Year);
        } else if (is({"yyyy/m/d", "yy/m/d", "y/m/d"})) {
            text = Printf("%s %2d/%2d/%2d", e, w.Year, w.Month, w.Day);
        } else if (is({"yyyy/m", "yy/m", "y/m"})) {
            text = Printf("%s %2d/%2d", e, w.Year, w.Month);
        } else if (is({"y"})) {
            text = Printf("%s %2d", e, w.Year);
        } else if (is({"yy2/mm/dd"})) {
            text = Printf("%s%.2d/%.2d/%.2d", e, w.Year, w.Month, w.Day);
        } else {
            return QString();
        }
        return Finish(text, kind);
    }
    const YearMonthDay d = DecodeDate(date);
    const int yy = TwoDigitYear(d.year);
    if (is({"yyyy/m/d"})) {
        return Printf("%4d/%2d/%2d", d.year, d.month, d.day);
    }
    if (is({"yy/m/d", "y/m/d"})) {
        return Printf("%2d/%2d/%2d", yy, d.month, d.day);
    }
    if (is({"yyyy/m"})) {
        return Printf("%4d/%2d", d.year, d.month);
    }
    if (is({"yy/m", "y/m/"})) {
        return Printf("%2d/%2d", yy, d.month);
    }
    if (is({"yy2/mm/dd"})) {
        return FormatDatePattern(QStringLiteral("yy/mm/dd"), date);
    }
    return FormatDatePattern(pattern, date);
}

} // namespace rendo
