#pragma once

#include "AviClip.h"
#include "TxProgressForm.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <atomic>
#include <functional>
#include <mutex>

namespace rendo {

// A small window with an animation and a one-line text that tells the user the program is
// working. The component builds the window (TxProgressForm) on Show and frees it on Close.
//
// Use: set Caption and InfoLabel, AviFile (or CommonAVI), CancelBtnShow; Show(main window);
// do the work; Close (also when the work fails). The animation is played by a timer of the
// user-interface thread: work that keeps that thread busy freezes it, so long steps run on a
// worker thread through RunWithProgress (ProgressRunner.h) while the thread waits in an event
// loop.
//
// The component belongs to the user-interface thread. Only SetCaption, SetInfoLabel and
// SetAnimeActive, and the getters Caption, InfoLabel, AnimeActive and Cancelled, may also be
// called from a worker thread; the setters then take effect through a queued call on the
// user-interface thread, without waiting for it.
class TxAnimeProgressDialog : public QObject
{
    Q_OBJECT

public:
    explicit TxAnimeProgressDialog(QObject* parent = nullptr);
    // Enables ParentHandle again when it is set and frees the window.
    ~TxAnimeProgressDialog() override;

    // The progress window while it exists, else nullptr.
    TxProgressForm* Handle() const { return m_form.data(); }

    // The window over which the dialog is centred and which is disabled while it shows. Show
    // sets it from its owner; a destroyed window reads as none.
    QWidget* ParentHandle() const { return m_parentHandle.data(); }
    void SetParentHandle(QWidget* window) { m_parentHandle = window; }

    QString Caption() const;
    void SetCaption(const QString& caption);

    // Changing the text while the window exists draws it at once.
    QString InfoLabel() const;
    void SetInfoLabel(const QString& text);

    TxLabelPosition LabelPosition() const { return m_labelPosition; }
    void SetLabelPosition(TxLabelPosition position) { m_labelPosition = position; }

    // A built-in animation (see CommonAviKind), used when AviFile is empty.
    CommonAviKind CommonAVI() const { return m_commonAvi; }
    void SetCommonAVI(CommonAviKind kind);

    // The AVI clip. The name of a file that does not exist is dropped when the window is built,
    // or when it is set while the window exists.
    QString AviFile() const { return m_aviFile; }
    void SetAviFile(const QString& fileName);

    // Whether the animation plays; false when no window exists.
    bool AnimeActive() const;
    void SetAnimeActive(bool active);

    // Whether the window gets a Cancel button; read when the window is built.
    bool CancelBtnShow() const { return m_cancelBtnShow; }
    void SetCancelBtnShow(bool show) { m_cancelBtnShow = show; }

    // Set by the Cancel button (and cleared by Show): the work polls it, nothing else stops.
    bool Cancelled() const { return m_cancelled; }

    // When set, Show runs it inside the modal loop of the window (see Show).
    std::function<void()> OnShow;
    // Raised when the progress window closes (the end of its modal loop).
    std::function<void()> OnClose;

    // Builds and shows the window. With OnShow: shows it modally, runs OnShow, closes and frees
    // it, and raises an exception of OnShow to the caller. Without OnShow and with a parent
    // (owner's window, or ParentHandle when owner is null): centres the window over the parent,
    // disables the parent and shows the window modeless. Without a parent: centres the window
    // on the screen and keeps it on top.
    void Show(QWidget* owner);
    // Enables ParentHandle again when it is set and frees the window. Returns 0.
    int Close();
    // Plays or stops the animation when the window exists and a clip or a built-in animation
    // is set; repaints the window.
    void SetAnimeState(bool active);
    // Spins, sleeping 1 ms at a time, until the given time has passed; events are not
    // processed.
    static void Wait(int milliseconds);

signals:
    // The window has just drawn this text (on the user-interface thread).
    void InfoLabelDrawn(const QString& text);

private:
    void BuildForm(QWidget* parent, const QFont& font);
    void RunModal();
    void PlaceOverParent(QWidget* parent, bool fromOwner);
    void CentreOnScreen();
    void ApplyClip();
    void ApplyCaption();
    void ApplyInfoLabel();

    QPointer<QWidget> m_parentHandle;
    QPointer<TxProgressForm> m_form;
    // The window of a running OnShow: freed by Show after its modal loop, also when Close
    // is called from inside OnShow.
    QPointer<TxProgressForm> m_modalForm;

    mutable std::mutex m_textMutex; // Caption and InfoLabel, set from a worker thread too
    QString m_caption;
    QString m_infoLabel;

    TxLabelPosition m_labelPosition = TxLabelPosition::xlpRight;
    CommonAviKind m_commonAvi = CommonAviKind::None;
    QString m_aviFile;
    bool m_cancelBtnShow = true;
    std::atomic<bool> m_animating{false}; // AnimeActive as a worker thread reads it
    std::atomic<bool> m_cancelled{false};
};

} // namespace rendo
