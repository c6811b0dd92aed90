#pragma once

#include <QWidget>
#include <memory>

namespace rendo {

namespace Ui {
class WizardIntroPage;
}

// "page1": the introduction naming the product the data come from and the product they go to.
class WizardIntroPage : public QWidget
{
    Q_OBJECT

public:
    explicit WizardIntroPage(QWidget* parent = nullptr);
    ~WizardIntroPage() override;

    // The texts for the two products; a launched wizard links at once instead of making a file of the user's.
    void ShowProducts(const QString& product, const QString& target, bool launched);

private:
    const std::unique_ptr<Ui::WizardIntroPage> m_ui;
};

} // namespace rendo
