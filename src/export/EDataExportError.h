#pragma once

#include <QString>
#include <stdexcept>

namespace rendo {

// The error that ends an export. The export run shows message + "\r" + detail + "\r";
// code 16 is a notice (nothing to export), every other code an error.
class EDataExportError : public std::runtime_error
{
public:
    static constexpr int kNoAsset = 16;
    static constexpr int kAssetsUnreadable = 7;
    static constexpr int kNoBasicLayout = 256;

    EDataExportError(const QString& message, int code, const QString& detail = QString());

    // what() holds the same text as UTF-8.
    const QString& message() const { return m_message; }
    const QString& detail() const { return m_detail; }
    int code() const { return m_code; }

private:
    QString m_message;
    QString m_detail;
    int m_code;
};

} // namespace rendo
