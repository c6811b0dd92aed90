/*
 * Runs a stack of named pages as a wizard driven by buttons and labels that live in the owner's
 * window. Clicks arrive in Next and Back, which move the page through SetPageIndex and then bring
 * the labels and the buttons into line. A change of page comes back through the base class's
 * currentChanged signal into VisiblePageChanged, which passes it on to the owner. Owner code may
 * delete the wizard while it runs, so Next, Back and VisiblePageChanged watch themselves through a
 * QPointer.
 */
#include "TxWizard.h"

namespace rendo {

TxWizard::TxWizard(QWidget* parent)
    : QStackedWidget(parent), m_nextButtonCap(QStringLiteral("次へ(&N) >")),
      m_nextButtonFinCap(QStringLiteral("完了(&F)")), m_backButtonCap(QStringLiteral("< 戻る(&B)"))
{
    // Adding the first page or removing the current one also changes the current index, so the
    // owner hears of those too, not just of button steps.
    connect(this, &QStackedWidget::currentChanged, this, &TxWizard::VisiblePageChanged);
}

TxWizard::~TxWizard()
{
    // The base class removes the pages after this part is gone; no page-changed event then.
    disconnect(this, &QStackedWidget::currentChanged, this, &TxWizard::VisiblePageChanged);
}

int TxWizard::AddPage(const QString& name, QWidget* page)
{
    return InsertPage(-1, name, page);
}

int TxWizard::AddPage(QWidget* page)
{
    return page == nullptr ? -1 : InsertPage(-1, page->objectName(), page);
}

int TxWizard::InsertPage(int index, const QString& name, QWidget* page)
{
    // Pages are selected and removed by name, so a name must say which page it means.
    if (page == nullptr || name.isEmpty() || IndexOfPage(name) >= 0 || indexOf(page) >= 0) {
        return -1;
    }
    // Named before the insert: the first page becomes current inside insertWidget, and a
    // page-changed handler that asks for ActivePage must already get the new name.
    page->setObjectName(name);
    return insertWidget(index, page);
}

bool TxWizard::RemovePage(const QString& name)
{
    QWidget* page = Page(name);
    if (page == nullptr) {
        return false;
    }
    // removeWidget takes the page out of the stack without deleting it. When it was the current
    // page, the page-changed event runs here, while the page object still exists.
    removeWidget(page);
    delete page;
    return true;
}

int TxWizard::IndexOfPage(const QString& name) const
{
    // A widget that was never named has an empty objectName, so without this test an empty search
    // would find it.
    if (name.isEmpty()) {
        return -1;
    }
    for (int i = 0; i < count(); ++i) {
        if (widget(i)->objectName() == name) {
            return i;
        }
    }
    return -1;
}

QWidget* TxWizard::Page(const QString& name) const
{
    const int index = IndexOfPage(name);
    return index < 0 ? nullptr : widget(index);
}

bool TxWizard::SetPageIndex(int index)
{
    // This also catches the -1 that IndexOfPage gives for an unknown name, so SetActivePage needs
    // no test of its own.
    if (index < 0 || index >= count()) {
        return false;
    }
    setCurrentIndex(index);
    return true;
}

QString TxWizard::ActivePage() const
{
    const QWidget* page = currentWidget();
    return page == nullptr ? QString() : page->objectName();
}

bool TxWizard::SetActivePage(const QString& name)
{
    return SetPageIndex(IndexOfPage(name));
}

void TxWizard::SetNextButton(QAbstractButton* button)
{
    // On the first assignment the stored connection is empty, and disconnecting that does nothing.
    disconnect(m_nextConnection);
    m_nextConnection = {};
    m_nextButton = button;
    if (button == nullptr) {
        return;
    }
    m_nextConnection = connect(button, &QAbstractButton::clicked, this, &TxWizard::Next);
    // This looks at the number of pages, not at the current one, so the pages should be in place
    // before the button is assigned.
    button->setText(PageCount() == 1 ? m_nextButtonFinCap : m_nextButtonCap);
}

void TxWizard::SetBackButton(QAbstractButton* button)
{
    disconnect(m_backConnection);
    m_backConnection = {};
    m_backButton = button;
    if (button == nullptr) {
        return;
    }
    m_backConnection = connect(button, &QAbstractButton::clicked, this, &TxWizard::Back);
    button->hide();
    button->setText(m_backButtonCap);
}

void TxWizard::SetLblHeader(QLabel* label)
{
    m_lblHeader = label;
    if (label != nullptr && PageIndex() >= 0 && PageIndex() < m_headerCaption.size()) {
        label->setText(m_headerCaption.at(PageIndex()));
    }
}

void TxWizard::SetLblInfo(QLabel* label)
{
    m_lblInfo = label;
    if (label != nullptr && PageIndex() >= 0 && PageIndex() < m_infoCaption.size()) {
        label->setText(m_infoCaption.at(PageIndex()));
    }
}

void TxWizard::Next()
{
    // Called through the button's signal the sender is the clicked button; called directly,
    // the assigned Next button stands for it.
    QObject* button = sender() != nullptr ? sender() : m_nextButton.data();
    // Becomes null when a handler deletes the wizard; no member may be touched after that.
    const QPointer<TxWizard> self(this);
    // Whether the click is final is decided on the page it was made on, before the owner
    // had a say.
    const int pageCount = PageCount();
    const int pageIndex = PageIndex();

    bool allow = true;
    if (OnNextClicking) {
        // A copy, so that a handler that replaces the event does not destroy itself while it runs.
        const auto handler = OnNextClicking;
        handler(button, false, allow);
        if (self == nullptr) {
            return;
        }
    }
    if (!allow) {
        return;
    }

    // With three pages, a click on index 2 is final, while a click on index 1 moves to 2 and is
    // still reported as not final. An empty stack counts as final as well, because index -1 equals
    // 0 - 1.
    const bool final = pageCount == 1 || pageIndex == pageCount - 1;
    if (!final) {
        // Steps on from the page shown now, not from the saved index: if the handler went from
        // page 0 to page 2 itself, this leads to page 3.
        SetPageIndex(PageIndex() + 1);
        if (self == nullptr) {
            return;
        }
        ShowPageLines(PageIndex());
        if (m_backButton != nullptr) {
            m_backButton->show();
        }
    }
    if (m_nextButton != nullptr && PageIndex() == PageCount() - 1) {
        m_nextButton->setText(m_nextButtonFinCap);
    }
    if (OnNextClick) {
        const auto handler = OnNextClick;
        handler(button, final);
    }
}

void TxWizard::Back()
{
    QObject* button = sender() != nullptr ? sender() : m_backButton.data();
    const QPointer<TxWizard> self(this);

    // There is nowhere to go back to, which includes index -1 in an empty stack; the owner's event
    // below still runs.
    if (PageCount() == 1 || PageIndex() <= 0) {
        if (m_backButton != nullptr) {
            m_backButton->hide();
        }
    } else {
        SetPageIndex(PageIndex() - 1);
        if (self == nullptr) {
            return;
        }
        ShowPageLines(PageIndex());
        if (m_nextButton != nullptr) {
            // A step back leaves the last page, so the finish caption must give way to the normal
            // one.
            m_nextButton->setText(m_nextButtonCap);
        }
        if (PageIndex() == 0 && PageCount() > 1 && m_backButton != nullptr) {
            m_backButton->hide();
        }
    }
    if (OnBackClick) {
        const auto handler = OnBackClick;
        handler(button);
    }
}

void TxWizard::ShowPageLines(int index)
{
    // A page without a line leaves the label as it is.
    if (index < 0) {
        return;
    }
    if (m_lblHeader != nullptr && index < m_headerCaption.size()) {
        m_lblHeader->setText(m_headerCaption.at(index));
    }
    if (m_lblInfo != nullptr && index < m_infoCaption.size()) {
        m_lblInfo->setText(m_infoCaption.at(index));
    }
}

void TxWizard::VisiblePageChanged()
{
    const QPointer<TxWizard> self(this);
    emit PageChanged();
    // A slot on the signal may have deleted the wizard, so this is tested before OnPageChanged is
    // read.
    if (self != nullptr && OnPageChanged) {
        const auto handler = OnPageChanged;
        handler(this);
    }
}

} // namespace rendo
