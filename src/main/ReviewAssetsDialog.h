#pragma once

#include "export/ScheduleReview.h"

#include <QDialog>
#include <QString>
#include <memory>
#include <vector>

class QLineEdit;
class QTimer;

namespace rendo {

namespace Ui {
class ReviewAssetsDialog;
}

class ReviewAssetsModel;

// The assets of one schedule of the review, read only (ReviewAssetsModel). A click on a
// header, or Ctrl+1 to Ctrl+8 for the columns in turn, sorts (again: the other way round);
// typing a number or a name on the grid gathers in a small box and, when typing pauses, goes
// to the next row that begins with it; Ctrl+C copies the selected rows for a spreadsheet;
// Esc closes. The assets must outlive the dialog.
class ReviewAssetsDialog : public QDialog
{
    Q_OBJECT

public:
    ReviewAssetsDialog(const QString& formName, const std::vector<TReviewAsset>& assets, QWidget* parent = nullptr);
    ~ReviewAssetsDialog() override;

    ReviewAssetsModel* model() const { return m_model; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void copySelection();
    void sortByKey(int column);
    void typed(const QString& text);
    void searchNow();

    const std::unique_ptr<Ui::ReviewAssetsDialog> m_ui;
    ReviewAssetsModel* m_model = nullptr;
    QLineEdit* m_searchBox = nullptr;
    QTimer* m_searchTimer = nullptr;
    QString m_searchText;
};

} // namespace rendo
