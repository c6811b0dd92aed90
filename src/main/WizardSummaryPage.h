#pragma once

#include "export/ScheduleReview.h"

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

namespace rendo {

namespace Ui {
class WizardSummaryPage;
}

class ScheduleReviewModel;

// "page5": the closing words and the summary of what the export will do (built by
// BuildSummaryLines), and under them the review of the schedules the file will hold
// (ScheduleReviewModel). Enter or a double click on a schedule opens its assets
// (ReviewAssetsDialog); where the review could not be made, its place shows why.
class WizardSummaryPage : public QWidget
{
    Q_OBJECT

public:
    explicit WizardSummaryPage(QWidget* parent = nullptr);
    ~WizardSummaryPage() override;

    void ShowSummary(const QStringList& lines);
    // The review to show; nothing: problem (the builder's message) is shown in its place.
    void ShowReview(std::optional<ScheduleReview> review, const QString& problem);
    const ScheduleReviewModel& ReviewModel() const { return *m_review; }

signals:
    // "明細表を保存…" was pressed (only while a review is shown).
    void SaveWorkingPaperClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OpenAssets(int row);

    const std::unique_ptr<Ui::WizardSummaryPage> m_ui;
    ScheduleReviewModel* m_review = nullptr;
};

} // namespace rendo
