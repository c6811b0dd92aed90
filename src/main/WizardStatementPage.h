#pragma once

#include <QWidget>
#include <memory>

namespace rendo {

namespace Ui {
class WizardStatementPage;
}

// "page9": the statement of changes in equity of the corporate links: the tick that makes it, its grids and
// the tick of the general ledger. Without the first tick the rest is disabled; medical corporations make no
// such statement.
class WizardStatementPage : public QWidget
{
    Q_OBJECT

public:
    explicit WizardStatementPage(QWidget* parent = nullptr);
    ~WizardStatementPage() override;

    // Both ticks set, as a corporate link starts.
    void TickAll();
    // For the chosen data set's type: medical corporation data (3) untick and lock the statement and show
    // why; other data enable it again.
    void AdjustForData(int dataType);
    // The statement's tick enables or disables the controls that depend on it.
    void SakuseiCheck9Click();

private:
    const std::unique_ptr<Ui::WizardStatementPage> m_ui;
};

} // namespace rendo
