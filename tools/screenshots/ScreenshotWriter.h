#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace rendo {

// Saves numbered PNG files of windows into one folder.
class ScreenshotWriter
{
public:
    explicit ScreenshotWriter(QString folder);

    // The window as it is drawn now (shown first if it is not visible).
    void Save(const QString& name, QWidget* window);
    // Runs `open`, which opens a modal dialog and waits for it; the dialog is photographed
    // once it shows and then closed with Esc (or by `close`, when given).
    void SaveModal(const QString& name, const std::function<void()>& open,
                   const std::function<void(QWidget*)>& close = nullptr);

    int count() const { return m_count; }
    int failures() const { return m_failures; }

private:
    QString m_folder;
    int m_count = 0;
    int m_failures = 0;
};

} // namespace rendo
