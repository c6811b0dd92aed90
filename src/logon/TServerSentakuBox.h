#pragma once

#include "TServerDataList.h"

#include <QDialog>
#include <memory>
#include <optional>

namespace rendo {

namespace Ui {
class TServerSentakuBox;
}

// "共有データの選択": the data sets the shared server keeps for the operator's group, one of
// which the user chooses (OK, Enter or a double click; Esc or "キャンセル" cancels). The list is
// read when the dialog is made; when it cannot be read the dialog is not shown. The layout is
// TServerSentakuBox.ui.
class TServerSentakuBox : public QDialog
{
    Q_OBJECT

public:
    explicit TServerSentakuBox(QWidget* parent = nullptr);
    ~TServerSentakuBox() override;

    bool Loaded() const { return m_loaded; }
    const std::vector<TServerDataRec>& Rows() const { return m_list.Rows(); }
    // The highlighted data set, or nothing.
    std::optional<TServerDataRec> Chosen() const;

    // Shows the dialog modally; the chosen data set, nothing when cancelled or when the list
    // could not be read.
    static std::optional<TServerDataRec> Execute(QWidget* owner = nullptr);

private:
    void FillGrid();

    const std::unique_ptr<Ui::TServerSentakuBox> m_ui;
    TServerDataList m_list;
    bool m_loaded = false;
};

} // namespace rendo
