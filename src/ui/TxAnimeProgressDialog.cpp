#include "TxAnimeProgressDialog.h"

#include "UiThread.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QThread>

#include <stdexcept>

namespace rendo {
namespace {

void RequireUiThread(const char* what)
{
    if (!OnUiThread()) {
        throw std::logic_error(std::string(what) + ": the progress dialog belongs to the user-interface thread");
    }
}

} // namespace

TxAnimeProgressDialog::TxAnimeProgressDialog(QObject* parent) : QObject(parent) {}

TxAnimeProgressDialog::~TxAnimeProgressDialog()
{
    // Covers a component destroyed without Close, which would otherwise leave the parent window
    // disabled.
    if (m_parentHandle) {
        m_parentHandle->setEnabled(true);
    }
    if (m_form != m_modalForm) {
        delete m_form.data();
    }
}

QString TxAnimeProgressDialog::Caption() const
{
    std::lock_guard lock(m_textMutex);
    return m_caption;
}

void TxAnimeProgressDialog::SetCaption(const QString& caption)
{
    {
        // The lock must be released before ApplyCaption runs, since that reads the text through
        // Caption, which locks the same non-recursive mutex.
        std::lock_guard lock(m_textMutex);
        m_caption = caption;
    }
    if (OnUiThread()) {
        ApplyCaption();
    } else {
        QMetaObject::invokeMethod(
            this, [this] { ApplyCaption(); }, Qt::QueuedConnection);
    }
}

QString TxAnimeProgressDialog::InfoLabel() const
{
    std::lock_guard lock(m_textMutex);
    return m_infoLabel;
}

void TxAnimeProgressDialog::SetInfoLabel(const QString& text)
{
    {
        std::lock_guard lock(m_textMutex);
        m_infoLabel = text;
    }
    if (OnUiThread()) {
        ApplyInfoLabel();
    } else {
        // The queued call carries no text and reads the current one when it runs. Several quick
        // changes from a worker may therefore draw the latest text more than once and skip those
        // between.
        QMetaObject::invokeMethod(
            this, [this] { ApplyInfoLabel(); }, Qt::QueuedConnection);
    }
}

void TxAnimeProgressDialog::SetCommonAVI(CommonAviKind kind)
{
    RequireUiThread("SetCommonAVI");
    m_commonAvi = kind;
    // A clip file takes precedence over the built-in animation, so with one set the new kind is
    // only remembered.
    if (m_form && m_aviFile.isEmpty()) {
        ApplyClip();
    }
}

void TxAnimeProgressDialog::SetAviFile(const QString& fileName)
{
    RequireUiThread("SetAviFile");
    m_aviFile = fileName;
    if (m_form) {
        ApplyClip();
    }
}

bool TxAnimeProgressDialog::AnimeActive() const
{
    if (OnUiThread()) {
        return m_form && m_form->Playing();
    }
    // A worker thread must not touch the form, so it reads the copy last stored by the
    // user-interface thread.
    return m_animating;
}

void TxAnimeProgressDialog::SetAnimeActive(bool active)
{
    if (OnUiThread()) {
        SetAnimeState(active);
    } else {
        QMetaObject::invokeMethod(
            this, [this, active] { SetAnimeState(active); }, Qt::QueuedConnection);
    }
}

void TxAnimeProgressDialog::Show(QWidget* owner)
{
    RequireUiThread("Show");
    if (m_form) {
        // shown twice without Close: the old window goes and its parent is enabled again
        Close();
    }
    if (owner != nullptr) {
        // The owner may be a control inside a window; the top-level window is what gets disabled.
        // With a null owner, a handle set earlier stays in use.
        m_parentHandle = owner->window();
    }
    QWidget* parent = m_parentHandle.data();
    m_cancelled = false;
    BuildForm(parent, owner != nullptr ? owner->font() : QApplication::font());
    SetAnimeState(true);

    if (OnShow) {
        RunModal();
    } else if (parent != nullptr) {
        PlaceOverParent(parent, owner != nullptr);
        parent->setEnabled(false);
        m_form->show();
        // Qt disables the windows a disabled widget owns; the Cancel button must stay usable.
        m_form->setEnabled(true);
    } else {
        // Changing a window flag hides a visible window in Qt, so this comes before show.
        m_form->setWindowFlag(Qt::WindowStaysOnTopHint);
        m_form->show();
    }
    // Lets the new window paint before the caller starts work that may keep this thread busy. In
    // the OnShow case the window is already gone here.
    QCoreApplication::processEvents();
    Wait(50);
}

int TxAnimeProgressDialog::Close()
{
    RequireUiThread("Close");
    if (m_parentHandle) {
        m_parentHandle->setEnabled(true);
    }
    TxProgressForm* form = m_form.data();
    // Cleared before the form is freed, so Handle already reads as null while the form is being
    // destroyed.
    m_form = nullptr;
    if (form != nullptr) {
        if (form == m_modalForm) {
            // closed from inside OnShow: the modal loop still runs it; Show frees it afterwards
            form->Stop();
        } else {
            delete form;
        }
    }
    m_animating = false;
    return 0;
}

void TxAnimeProgressDialog::SetAnimeState(bool active)
{
    RequireUiThread("SetAnimeState");
    if (!m_form) {
        m_animating = false;
        return;
    }
    if (m_commonAvi != CommonAviKind::None || !m_aviFile.isEmpty()) {
        if (active) {
            m_form->Play();
        } else {
            m_form->Stop();
        }
    }
    m_form->repaint();
    // Takes what the form reports, not the requested state: with no clip set, a request to play
    // starts nothing.
    m_animating = m_form->Playing();
}

void TxAnimeProgressDialog::Wait(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        // The sleep can last longer than asked, so the clock decides when to stop, not the number
        // of sleeps.
        QThread::msleep(1);
    }
}

void TxAnimeProgressDialog::BuildForm(QWidget* parent, const QFont& font)
{
    m_form = new TxProgressForm(parent, font, m_cancelBtnShow, m_labelPosition);
    m_form->setWindowTitle(Caption());
    m_form->SetCloseHandler([this] {
        // OnClose is looked up when the window closes, so a handler assigned after Show is still
        // called.
        if (OnClose) {
            OnClose();
        }
    });
    if (QPushButton* cancel = m_form->CancelButton()) {
        connect(cancel, &QPushButton::clicked, this, [this] { m_cancelled = true; });
    }
    m_form->Label()->setText(InfoLabel());
    ApplyClip();
    CentreOnScreen();
}

void TxAnimeProgressDialog::RunModal()
{
    const std::function<void()> onShow = OnShow; // OnShow may be reassigned while it runs
    QPointer<TxProgressForm> form = m_form;
    m_modalForm = form;
    std::exception_ptr error;
    form->SetShownHandler([form, onShow, &error] {
        try {
            onShow();
        } catch (...) {
            // The exception is held here so that it does not travel through Qt's event loop. It is
            // raised again below, after the form has been freed and the state reset.
            error = std::current_exception();
        }
        if (form) {
            form->accept();
        }
    });
    form->exec();
    m_modalForm = nullptr;
    // Differs when OnShow has called Close, which clears m_form but leaves the form itself to be
    // deleted here.
    if (m_form == form) {
        m_form = nullptr;
    }
    delete form.data();
    m_animating = false;
    if (error) {
        std::rethrow_exception(error);
    }
}

void TxAnimeProgressDialog::PlaceOverParent(QWidget* parent, bool fromOwner)
{
    // Qt's window coordinates span all screens already, so no monitor offset is added.
    const QRect area = fromOwner ? parent->frameGeometry() : parent->normalGeometry();
    if (area.isEmpty()) {
        CentreOnScreen();
        m_form->setWindowFlag(Qt::WindowStaysOnTopHint);
        return;
    }
    // The frame of a window not shown yet is unknown; the parent's frame is the best guess.
    QSize size = m_form->frameGeometry().size();
    if (!m_form->isVisible() && parent->isWindow()) {
        // Adds the borders and title bar. A parent with an 816 × 639 frame around an 800 × 600
        // client adds 16 × 39.
        size += parent->frameGeometry().size() - parent->geometry().size();
    }
    // A 300 × 120 form over a parent of 800 × 600 at (100, 100) lands at (350, 340).
    m_form->move(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
}

void TxAnimeProgressDialog::CentreOnScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->geometry();
    const QSize size = m_form->frameGeometry().size();
    m_form->move(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
}

void TxAnimeProgressDialog::ApplyClip()
{
    if (!m_aviFile.isEmpty() && !QFileInfo::exists(m_aviFile)) {
        // Dropping the name makes the next line fall back to the built-in animation, and AviFile
        // then reads as empty. Requires an existing m_form.
        m_aviFile.clear();
    }
    m_form->SetClip(m_aviFile.isEmpty() ? AviClip::Standard(m_commonAvi) : AviClip::FromFile(m_aviFile));
    m_animating = m_form->Playing();
}

void TxAnimeProgressDialog::ApplyCaption()
{
    if (m_form) {
        m_form->setWindowTitle(Caption());
    }
}

void TxAnimeProgressDialog::ApplyInfoLabel()
{
    if (m_form) {
        const QString text = InfoLabel();
        m_form->Label()->setText(text);
        // drawn now: the thread may be busy with work right after this
        m_form->repaint();
        Wait(1);
        emit InfoLabelDrawn(text);
    }
}

} // namespace rendo
