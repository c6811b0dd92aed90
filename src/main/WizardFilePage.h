#pragma once

#include <QWidget>
#include <memory>

namespace rendo {

namespace Ui {
class WizardFilePage;
}

// "page4": the intermediate file, typed or chosen with the save dialog ("参照"). Whether the text names a
// file the wizard accepts, and whether its place can take it, is ExportFileCheck's to say.
class WizardFilePage : public QWidget
{
    Q_OBJECT

public:
    explicit WizardFilePage(QWidget* parent = nullptr);
    ~WizardFilePage() override;

    // The target product in the page's words, and the file the descriptor proposes.
    void ShowTarget(const QString& target, const QString& file);
    QString FileText() const;
    void FocusFileBox();
    // The save dialog, opened in the documents folder; a confirmed choice replaces the text.
    void BitBtn4aClick();

private:
    const std::unique_ptr<Ui::WizardFilePage> m_ui;
};

} // namespace rendo
