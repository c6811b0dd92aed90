#include "export/XmlSaveError.h"

namespace rendo {

XmlSaveError::XmlSaveError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}

} // namespace rendo
