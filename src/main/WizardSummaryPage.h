#pragma once

#include <QWidget>
#include <memory>

namespace rendo {

namespace Ui {
class WizardSummaryPage;
}

// "page5": the closing words and the summary of what the export will do (built by BuildSummaryLines).
class WizardSummaryPage : public QWidget
{
    Q_OBJECT

public:
    explicit WizardSummaryPage(QWidget* parent = nullptr);
    ~WizardSummaryPage() override;

    void ShowSummary(const QStringList& lines);

private:
    const std::unique_ptr<Ui::WizardSummaryPage> m_ui;
};

} // namespace rendo
