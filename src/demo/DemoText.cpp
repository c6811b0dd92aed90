#include "DemoText.h"

#include "util/Cp932.h"

#include <stdexcept>

namespace rendo {

std::string Sjis(std::string_view utf8)
{
    bool lossless = false;
    std::string bytes = ToCp932(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())), &lossless);
    if (!lossless) {
        throw std::logic_error("no CP932 form for the text \"" + std::string(utf8) + "\"");
    }
    return bytes;
}

std::string PathText(const std::string& nativePath)
{
    bool lossless = false;
    std::string bytes = ToCp932(QString::fromStdString(nativePath), &lossless);
    if (!lossless) {
        throw std::runtime_error("the path " + nativePath + " cannot be written in CP932");
    }
    return bytes;
}

} // namespace rendo
