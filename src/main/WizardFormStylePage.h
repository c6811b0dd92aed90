#pragma once

#include <QWidget>
#include <memory>

namespace rendo {

namespace Ui {
class WizardFormStylePage;
}

// "page10": the style of the business overview form, old or new (new at start). Nothing reads the choice.
class WizardFormStylePage : public QWidget
{
    Q_OBJECT

public:
    explicit WizardFormStylePage(QWidget* parent = nullptr);
    ~WizardFormStylePage() override;

private:
    const std::unique_ptr<Ui::WizardFormStylePage> m_ui;
};

} // namespace rendo
