#pragma once

#include <QString>
#include <functional>
#include <utility>

class QWidget;

namespace rendo {

// Saves numbered PNG files of windows into one folder, or, with no folder, only shows each window
// to the inspector (a test walking every window).
class ScreenshotWriter
{
public:
    using Inspector = std::function<void(const QString& name, QWidget* window)>;

    explicit ScreenshotWriter(QString folder);

    // Called with every window once it has settled, before it is photographed.
    void SetInspector(Inspector inspector) { m_inspector = std::move(inspector); }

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
    Inspector m_inspector;
    int m_count = 0;
    int m_failures = 0;
};

} // namespace rendo
