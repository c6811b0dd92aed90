#pragma once

#include <QWidget>
#include <memory>

class QStandardItemModel;

namespace rendo {

namespace Ui {
class WizardDataPage;
}

struct TAccInfoRec;

// "page2": the button that opens the data selection and the list of what the chosen data set is. The page
// only shows; the owner opens the data set when ChooseClicked comes.
class WizardDataPage : public QWidget
{
    Q_OBJECT

public:
    explicit WizardDataPage(QWidget* parent = nullptr);
    ~WizardDataPage() override;

    // The data set's kind, name, fiscal year and period, replacing what the list showed.
    void ShowDataSet(const TAccInfoRec& info);
    void ClearDataSet();
    bool HasDataSet() const;
    void FocusChooseButton();

signals:
    // "データ選択を開く" was clicked.
    void ChooseClicked();

private:
    const std::unique_ptr<Ui::WizardDataPage> m_ui;
    QStandardItemModel* m_dataInfoModel = nullptr;
};

} // namespace rendo
