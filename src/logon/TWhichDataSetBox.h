#pragma once

#include <QDialog>
#include <memory>

namespace rendo {

namespace Ui {
class TWhichDataSetBox;
}

// What the user does with the shared data.
enum class WhichDataSet
{
    None,     // cancelled
    TakeOut,  // "データを持ち出します"
    BringBack // "データを持ち帰りました"
};

// "データの持ち出し／持ち帰り": the user says whether data is being taken out of the shared
// server or has been brought back to it. The layout is TWhichDataSetBox.ui.
class TWhichDataSetBox : public QDialog
{
    Q_OBJECT

public:
    explicit TWhichDataSetBox(QWidget* parent = nullptr);
    ~TWhichDataSetBox() override;

    // The choice the radio buttons show now.
    WhichDataSet Choice() const;

    // Shows the dialog modally; None when cancelled.
    static WhichDataSet Execute(QWidget* owner = nullptr);

private:
    const std::unique_ptr<Ui::TWhichDataSetBox> m_ui;
};

} // namespace rendo
