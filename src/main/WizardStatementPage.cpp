/*
 * Runs a wizard page on which one tick governs two grids, a memo and a second tick; code that
 * changes the first tick then calls SakuseiCheck9Click to bring the rest into line.
 */
#include "WizardStatementPage.h"
#include "ui_WizardStatementPage.h"

#include "WizardPageText.h"

#include <QStandardItemModel>

namespace rendo {

WizardStatementPage::WizardStatementPage(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::WizardStatementPage>())
{
    m_ui->setupUi(this);
    // setChecked does not emit clicked, so TickAll and AdjustForData call the slot themselves.
    connect(m_ui->SakuseiCheck9, &QCheckBox::clicked, this, &WizardStatementPage::SakuseiCheck9Click);
    for (QTableView* grid : {m_ui->KamokuList9a, m_ui->KamokuList9b}) {
        grid->setModel(new QStandardItemModel(0, 2, grid));
    }
    ShowAsPageText(*m_ui->Memo1);
    m_ui->pnlHojinIryou->hide();
}

// Defined here, where Ui::WizardStatementPage is complete, as the unique_ptr needs to delete it.
WizardStatementPage::~WizardStatementPage() = default;

void WizardStatementPage::TickAll()
{
    m_ui->SakuseiCheck9->setChecked(true);
    m_ui->cboxMotochoSakusei->setChecked(true);
    SakuseiCheck9Click();
}

void WizardStatementPage::AdjustForData(int dataType)
{
    if (dataType == 3) {
        m_ui->SakuseiCheck9->setEnabled(false);
        m_ui->SakuseiCheck9->setChecked(false);
        m_ui->pnlHojinIryou->show();
    } else {
        // Only unlocked: a tick taken off for type 3 stays off until it is set again.
        m_ui->SakuseiCheck9->setEnabled(true);
        m_ui->pnlHojinIryou->hide();
    }
    SakuseiCheck9Click();
}

void WizardStatementPage::SakuseiCheck9Click()
{
    const bool on = m_ui->SakuseiCheck9->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{m_ui->KamokuList9a, m_ui->KamokuList9b, m_ui->Memo1,
                                                            m_ui->cboxMotochoSakusei}) {
        control->setEnabled(on);
    }
}

} // namespace rendo
