#include "TWhichDataSetBox.h"

#include "ui/DialogFont.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace rendo {

TWhichDataSetBox::TWhichDataSetBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_rbTakeOut(new QRadioButton(QStringLiteral("データを持ち出します"), this)),
      m_rbBringBack(new QRadioButton(QStringLiteral("データを持ち帰りました"), this)),
      m_btnOK(new QPushButton(QStringLiteral("OK"), this)),
      m_btnCancel(new QPushButton(QStringLiteral("キャンセル"), this))
{
    setObjectName(QStringLiteral("WhichDataSetBox"));
    setWindowTitle(QStringLiteral("データの持ち出し／持ち帰り"));
    setFont(DialogFont());

    m_rbTakeOut->setObjectName(QStringLiteral("rbTakeOut"));
    m_rbBringBack->setObjectName(QStringLiteral("rbBringBack"));
    auto* group = new QButtonGroup(this);
    group->addButton(m_rbTakeOut);
    group->addButton(m_rbBringBack);
    m_rbTakeOut->setChecked(true);

    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnOK->setDefault(true);
    connect(m_btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* choices = new QVBoxLayout;
    choices->setContentsMargins(12, 8, 12, 8);
    choices->addWidget(m_rbTakeOut);
    choices->addWidget(m_rbBringBack);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addLayout(buttons);
    setMinimumWidth(300);
    m_rbTakeOut->setFocus();
}

WhichDataSet TWhichDataSetBox::Choice() const
{
    if (m_rbTakeOut->isChecked()) {
        return WhichDataSet::TakeOut;
    }
    return m_rbBringBack->isChecked() ? WhichDataSet::BringBack : WhichDataSet::None;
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
