#include "export/EDataExportError.h"

namespace rendo {

EDataExportError::EDataExportError(const QString& message, int code, const QString& detail)
    : std::runtime_error(message.toStdString()), m_message(message), m_detail(detail), m_code(code)
{
}

} // namespace rendo
