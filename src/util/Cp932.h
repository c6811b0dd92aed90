#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace rendo {

// The one crossing between data texts (CP932 bytes) and texts for people (QString).
// Windows code page 932 through glibc iconv "CP932", so NEC and IBM extensions
// (①, ㈱) and the fullwidth tilde and minus round-trip.

// Bytes that do not decode become U+FFFD, one per offending byte; never throws.
QString FromCp932(std::string_view bytes);

// Characters without a CP932 form become '?'; *lossless (when given) tells whether
// that happened. U+FFFD from a bad decode is such a character, so bad input bytes
// are never written back.
std::string ToCp932(const QString& text, bool* lossless = nullptr);

} // namespace rendo
