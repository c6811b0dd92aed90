#pragma once

#include <QString>
#include <stdexcept>

namespace rendo {

// A failure of the document layer to write the target file (a folder that
// cannot be written, a full disk, an element name that is not a name). The export run
// reports it with its own text.
class XmlSaveError : public std::runtime_error
{
public:
    explicit XmlSaveError(const QString& text);

    // The text for people; what() holds it as UTF-8.
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

} // namespace rendo
