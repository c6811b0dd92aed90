#include "WizardFormStylePage.h"
#include "ui_WizardFormStylePage.h"

namespace rendo {

WizardFormStylePage::WizardFormStylePage(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::WizardFormStylePage>())
{
    m_ui->setupUi(this);
}

WizardFormStylePage::~WizardFormStylePage() = default;

} // namespace rendo
