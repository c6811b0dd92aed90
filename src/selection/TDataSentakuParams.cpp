/*
 * Turns a list of key=value lines into one parameter record. Single settings are looked up by key,
 * where the first matching line wins, while the version lines are walked in order so that the last
 * one wins. Without the switch line for the conditions, parsing ends early and they hold just the
 * operator code and the list type.
 */
#include "TDataSentakuParams.h"

#include "util/Cp932.h"

#include <stdexcept>

namespace rendo {

namespace {

// The value of the first line of the key.
std::optional<QString> ValueOf(const QStringList& lines, const QString& name)
{
    for (const QString& line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        // The key must match everything before the first "=", spaces included, so "FormStyle =1"
        // is not found. The value may itself contain "=".
        if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0) {
            return line.mid(eq + 1);
        }
    }
    return std::nullopt;
}

// Spaces around the number are accepted. Empty text, trailing letters or an int overflow give
// nullopt, and the caller picks the fallback.
std::optional<int> NumberOf(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Of the three version lines, the last one present counts.
void ReadVersionLines(const QStringList& lines, TDataKensakuRec& c)
{
    // For "DataVerMore=9" followed by "DataVer=10", DATAVER ends as "10" and VersionCompareKind as
    // 0.
    for (const QString& line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) {
            continue;
        }
        const QString name = line.left(eq);
        const std::string text = ToCp932(line.mid(eq + 1).trimmed());
        if (name.compare(QStringLiteral("DataVer"), Qt::CaseInsensitive) == 0) {
            c.DATAVER = text;
            c.VersionCompareKind = 0;
        } else if (name.compare(QStringLiteral("DataVerMajor"), Qt::CaseInsensitive) == 0) {
            c.DATAVER = text;
            c.DATAVER2.clear();
            c.VersionCompareKind = 1;
        } else if (name.compare(QStringLiteral("DataVerMore"), Qt::CaseInsensitive) == 0) {
            c.DATAVER = text;
            c.DATAVER2.clear();
            c.VersionCompareKind = 2;
        }
    }
}

} // namespace

TDataSentakuParams TDataSentakuParams::Parse(const QStringList& lines, std::int32_t operatorCode)
{
    TDataSentakuParams params;
    params.Conditions.OPCODE = operatorCode;
    params.Conditions.LISTTYPE = 0;
    if (const std::optional<QString> value = ValueOf(lines, QStringLiteral("SyoriType"))) {
        // Text that is no number becomes -1 and, like a negative number, leaves ProcessKind unset;
        // 5 is stored, 6 throws.
        const int kind = NumberOf(*value).value_or(-1);
        if (kind > 5) {
            throw std::out_of_range("処理タイプに範囲外の値が設定されました。");
        }
        if (kind >= 0) {
            params.ProcessKind = kind;
        }
    }
    if (const std::optional<QString> value = ValueOf(lines, QStringLiteral("FormStyle"))) {
        params.FormStyle = NumberOf(*value).value_or(0);
    }
    // Presence alone decides, so "JyokenSet=0" switches the conditions on too.
    if (!ValueOf(lines, QStringLiteral("JyokenSet"))) {
        return params;
    }
    TDataKensakuRec& c = params.Conditions;
    c.JYOKENUSE = 1;
    if (const std::optional<QString> value = ValueOf(lines, QStringLiteral("DataType"))) {
        c.DATATYPE = NumberOf(*value).value_or(0);
    }
    if (const std::optional<QString> value = ValueOf(lines, QStringLiteral("CodeType"))) {
        c.CODETYPE = NumberOf(*value).value_or(0);
    }
    ReadVersionLines(lines, c);
    return params;
}

} // namespace rendo
