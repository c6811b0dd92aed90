#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QStackedWidget>
#include <QString>
#include <QStringList>
#include <functional>

namespace rendo {

// A stack of named pages run as a wizard. The Next and Back buttons and the two labels belong
// to the owner's window; the wizard steps through its pages when they are clicked, keeps the
// Next caption on "finish" while the last page is shown, and asks the owner through events
// whether a forward step may be taken. A click on the last page does not move: it reaches the
// owner as OnNextClick with final = true, and the owner does the work there.
//
// A page's name is its widget's objectName, so pages added through the base class (a Designer
// form) are found by name as well.
class TxWizard : public QStackedWidget
{
    Q_OBJECT
    Q_PROPERTY(QString NextButtonCap READ NextButtonCap WRITE SetNextButtonCap)
    Q_PROPERTY(QString NextButtonFinCap READ NextButtonFinCap WRITE SetNextButtonFinCap)
    Q_PROPERTY(QString BackButtonCap READ BackButtonCap WRITE SetBackButtonCap)
    Q_PROPERTY(QStringList HeaderCaption READ HeaderCaption WRITE SetHeaderCaption)
    Q_PROPERTY(QStringList InfoCaption READ InfoCaption WRITE SetInfoCaption)

public:
    explicit TxWizard(QWidget* parent = nullptr);
    ~TxWizard() override;

    // Pages. The wizard takes ownership of an added page and names it (sets its objectName).
    // A null page, an empty name or a name already in use is refused with -1, and the page
    // stays the caller's. Otherwise the page's index is returned.
    int AddPage(const QString& name, QWidget* page);
    int AddPage(QWidget* page); // named by its objectName
    // index out of range appends
    int InsertPage(int index, const QString& name, QWidget* page);
    // Removes and deletes the page; false when there is no page of that name.
    bool RemovePage(const QString& name);
    int PageCount() const { return count(); }
    int IndexOfPage(const QString& name) const; // -1 when unknown
    QWidget* Page(const QString& name) const;   // nullptr when unknown

    // The visible page. These only select the page: the buttons and labels are driven by
    // Next and Back alone. Out of range or unknown: nothing changes and false is returned.
    int PageIndex() const { return currentIndex(); }
    bool SetPageIndex(int index);
    QString ActivePage() const; // empty when there are no pages
    bool SetActivePage(const QString& name);

    QString NextButtonCap() const { return m_nextButtonCap; }
    void SetNextButtonCap(const QString& caption) { m_nextButtonCap = caption; }
    QString NextButtonFinCap() const { return m_nextButtonFinCap; }
    void SetNextButtonFinCap(const QString& caption) { m_nextButtonFinCap = caption; }
    QString BackButtonCap() const { return m_backButtonCap; }
    void SetBackButtonCap(const QString& caption) { m_backButtonCap = caption; }

    // Assigning routes the button's clicks to Next / Back (the previous button's clicks are no
    // longer routed) and sets its caption; the Back button is also hidden. nullptr unassigns.
    QAbstractButton* NextButton() const { return m_nextButton; }
    void SetNextButton(QAbstractButton* button);
    QAbstractButton* BackButton() const { return m_backButton; }
    void SetBackButton(QAbstractButton* button);

    // Assigning a label shows the current page's line when the list has one.
    QLabel* LblHeader() const { return m_lblHeader; }
    void SetLblHeader(QLabel* label);
    QLabel* LblInfo() const { return m_lblInfo; }
    void SetLblInfo(QLabel* label);

    // One line per page, by page index; assigning copies the lines and shows nothing yet.
    QStringList HeaderCaption() const { return m_headerCaption; }
    void SetHeaderCaption(const QStringList& lines) { m_headerCaption = lines; }
    QStringList InfoCaption() const { return m_infoCaption; }
    void SetInfoCaption(const QStringList& lines) { m_infoCaption = lines; }

    // Events; the sender is the clicked button (the assigned one, nullptr when none is).
    // Before a forward step; allow comes in true and may be set false to refuse the step.
    // final is always false here, also on the last page.
    std::function<void(QObject* sender, bool final, bool& allow)> OnNextClicking;
    // After an allowed Next click; final is true when the click was on the last page.
    std::function<void(QObject* sender, bool final)> OnNextClick;
    // After every Back click, also on the first page.
    std::function<void(QObject* sender)> OnBackClick;
    // Whenever the visible page changes; the sender is the wizard.
    std::function<void(QObject* sender)> OnPageChanged;

public slots:
    // What a click on the Next / Back button does; the owner may also call them.
    void Next();
    void Back();

signals:
    void PageChanged();

private:
    void ShowPageLines(int index);
    void VisiblePageChanged();

    QString m_nextButtonCap;
    QString m_nextButtonFinCap;
    QString m_backButtonCap;
    QPointer<QAbstractButton> m_nextButton;
    QPointer<QAbstractButton> m_backButton;
    QMetaObject::Connection m_nextConnection;
    QMetaObject::Connection m_backConnection;
    QPointer<QLabel> m_lblHeader;
    QPointer<QLabel> m_lblInfo;
    QStringList m_headerCaption;
    QStringList m_infoCaption;
};

} // namespace rendo
