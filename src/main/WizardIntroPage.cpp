#include "WizardIntroPage.h"
#include "ui_WizardIntroPage.h"

#include "WizardPageText.h"

namespace rendo {

WizardIntroPage::WizardIntroPage(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::WizardIntroPage>())
{
    m_ui->setupUi(this);
    ShowAsPageText(*m_ui->Memo1a);
    // One line of the font the page has while it is built.
    m_ui->Memo1a->setFixedHeight(m_ui->Memo1a->fontMetrics().height() * 2);
    ShowAsPageText(*m_ui->Memo1b);
}

WizardIntroPage::~WizardIntroPage() = default;

void WizardIntroPage::ShowProducts(const QString& product, const QString& target, bool launched)
{
    if (launched) {
        m_ui->Memo1a->setPlainText(QStringLiteral("『%1』から『%2』へデータの連動を行います。").arg(product, target));
    } else {
        m_ui->Memo1a->setPlainText(
            QStringLiteral("『%1』から『%2』へデータを連動させるための中間ファイルを作成します。")
                .arg(product, target));
    }
    QStringList intro{QStringLiteral("『%1』が起動している場合は終了してください。").arg(product)};
    for (int i = 0; i < 5; ++i) {
        intro << QString();
    }
    intro << QStringLiteral("作成を始めるには[次へ]をクリックしてください。");
    m_ui->Memo1b->setPlainText(intro.join(QChar('\n')));
}

} // namespace rendo
