#include "WizardCommandLine.h"

#include <QFile>
#include <limits>

namespace rendo {
namespace {

// A decimal integer with an optional sign and no blanks, within [low, high].
std::optional<std::int64_t> DecimalField(const QString& text, std::int64_t low, std::int64_t high)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    if (!ok || text.trimmed() != text || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<TWizardCommandLine> ParseWizardCommandLine(const QStringList& arguments)
{
    TWizardCommandLine line;
    if (arguments.isEmpty()) {
        return line;
    }
    if (arguments.size() > 1) {
        return std::nullopt;
    }
    const QStringList fields = arguments.front().split(QChar(','));
    // A fifth field would be the tail of a path with a comma: writing to the head instead
    // would put the file where the caller does not look.
    if (fields.size() > 4) {
        return std::nullopt;
    }
    const auto field = [&fields](int index) { return index < fields.size() ? fields.at(index) : QString(); };
    const auto window = DecimalField(field(0), 0, std::numeric_limits<std::int64_t>::max());
    const auto message = DecimalField(field(1), 0, std::numeric_limits<std::uint32_t>::max());
    const auto parameter =
        DecimalField(field(2), std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
    if (!window || !message || !parameter) {
        return std::nullopt;
    }
    line.Launched = true;
    line.CallerWindow = *window;
    line.CallerMessage = static_cast<std::uint32_t>(*message);
    line.CallerParameter = static_cast<std::int32_t>(*parameter);
    line.ExportFile = QFile::encodeName(field(3)).toStdString();
    return line;
}

} // namespace rendo
