#include "TWhichDataSetBox.h"
#include "ui_TWhichDataSetBox.h"

#include "ui/DialogFont.h"

namespace rendo {

TWhichDataSetBox::TWhichDataSetBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_ui(std::make_unique<Ui::TWhichDataSetBox>())
{
    setFont(DialogFont());
    m_ui->setupUi(this);
    connect(m_ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    m_ui->rbTakeOut->setFocus();
}

TWhichDataSetBox::~TWhichDataSetBox() = default;

WhichDataSet TWhichDataSetBox::Choice() const
{
    if (m_ui->rbTakeOut->isChecked()) {
        return WhichDataSet::TakeOut;
    }
    return m_ui->rbBringBack->isChecked() ? WhichDataSet::BringBack : WhichDataSet::None;
}

WhichDataSet TWhichDataSetBox::Execute(QWidget* owner)
{
    TWhichDataSetBox box(owner);
    if (box.exec() != QDialog::Accepted) {
        return WhichDataSet::None;
    }
    return box.Choice();
}

} // namespace rendo
