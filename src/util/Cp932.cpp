/*
 * Converts text between CP932 bytes and QString through iconv. Both directions run the same loop:
 * iconv goes as far as it can, the output so far is appended, and at a character it refuses a mark
 * is written and the loop goes on behind it. Each thread keeps one open descriptor per direction,
 * which is reset before use because an earlier call may have left state in it.
 */
#include "Cp932.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <stdexcept>
#include <vector>

namespace rendo {
namespace {

// RAII holder for one iconv conversion descriptor.
class IconvHandle
{
public:
    IconvHandle(const char* to, const char* from) : m_cd(iconv_open(to, from))
    {
        // A throw from the constructor means the destructor does not run, so iconv_close is not
        // called on the invalid descriptor.
        if (m_cd == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
        }
    }
    ~IconvHandle() { iconv_close(m_cd); }
    // A copy would close the same descriptor a second time.
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    iconv_t get() const { return m_cd; }
    void reset() const { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t m_cd;
};

} // namespace

QString FromCp932(std::string_view bytes)
{
    if (bytes.empty()) {
        return QString();
    }
    // Naming the byte order keeps iconv from putting a byte order mark in front of the text.
    thread_local IconvHandle cd("UTF-16LE", "CP932");
    cd.reset();
    QString result;
    result.reserve(static_cast<qsizetype>(bytes.size()));
    std::vector<char> out(bytes.size() * 4 + 8);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* outPtr = out.data();
        size_t outLeft = out.size();
        const size_t rc = iconv(cd.get(), &in, &inLeft, &outPtr, &outLeft);
        // Saved at once, because the append below may allocate memory and change errno.
        const int err = errno;
        result.append(reinterpret_cast<const QChar*>(out.data()),
                      static_cast<qsizetype>((out.size() - outLeft) / sizeof(char16_t)));
        if (rc != static_cast<size_t>(-1)) {
            break;
        }
        if (err == E2BIG) {
            // iconv has already moved in and inLeft past the converted part, so the next turn just
            // starts again with an empty buffer.
            continue;
        }
        // EILSEQ or EINVAL (a lead byte at the very end): mark the byte and go on after it.
        result.append(QChar(0xFFFD));
        // Skips one byte only, so the byte after a bad lead byte is tried on its own: 0x81 0x20
        // becomes U+FFFD and a space.
        ++in;
        --inLeft;
        cd.reset();
    }
    return result;
}

std::string ToCp932(const QString& text, bool* lossless)
{
    if (lossless) {
        *lossless = true;
    }
    if (text.isEmpty()) {
        return std::string();
    }
    thread_local IconvHandle cd("CP932", "UTF-16LE");
    cd.reset();
    std::string result;
    std::vector<char> out(static_cast<size_t>(text.size()) * 2 + 8);
    const char* const begin = reinterpret_cast<const char*>(text.constData());
    char* in = const_cast<char*>(begin);
    size_t inLeft = static_cast<size_t>(text.size()) * sizeof(char16_t);
    while (inLeft > 0) {
        char* outPtr = out.data();
        size_t outLeft = out.size();
        const size_t rc = iconv(cd.get(), &in, &inLeft, &outPtr, &outLeft);
        const int err = errno;
        result.append(out.data(), out.size() - outLeft);
        if (rc != static_cast<size_t>(-1)) {
            break;
        }
        if (err == E2BIG) {
            continue;
        }
        // An unmappable character (or a lone surrogate): replace it alone and go on.
        const qsizetype at = static_cast<qsizetype>((in - begin) / sizeof(char16_t));
        qsizetype units = 1;
        // A surrogate pair is one character in two units. Skipping just the first would leave a
        // lone low surrogate behind and produce a second question mark.
        if (text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) {
            units = 2;
        }
        result.push_back('?');
        if (lossless) {
            *lossless = false;
        }
        in += units * sizeof(char16_t);
        inLeft -= std::min(inLeft, static_cast<size_t>(units) * sizeof(char16_t));
        cd.reset();
    }
    return result;
}

} // namespace rendo
