#pragma once

#include "AviClip.h"

#include <QDialog>
#include <QFont>
#include <QList>
#include <QPixmap>
#include <QTimer>

#include <functional>

class QLabel;
class QPushButton;

namespace rendo {

// Where the text of a progress window sits: right of the animation or below it.
enum class TxLabelPosition
{
    xlpRight,
    xlpBottom,
};

// The progress window that TxAnimeProgressDialog builds: an animation, a one-line text and,
// optionally, a Cancel button, on a client area of 380 × 100 (at 96 dpi) without border
// icons. The animation is played by a timer on the user-interface thread, so it moves while
// that thread runs an event loop (see ProgressRunner.h), not while it is busy.
//
// Children by object name: "Animate1" (a QLabel showing the frames, centred, not sized to the
// clip), "Label1" (the text), "btnCancel" (only with the Cancel button).
class TxProgressForm : public QDialog
{
    Q_OBJECT

public:
    // Builds the window in the given font (the label is as high as "Wq" in it) and lays the
    // children out; positions and sizes scale with the screen's resolution.
    TxProgressForm(QWidget* parent, const QFont& font, bool withCancel, TxLabelPosition position);
    ~TxProgressForm() override;

    QLabel* Animation() const { return m_animation; }
    QLabel* Label() const { return m_label; }
    QPushButton* CancelButton() const { return m_cancelButton; } // nullptr without the button

    // Replaces the clip and shows its first frame; keeps playing when it played.
    void SetClip(const AviClip& clip);
    bool HasClip() const { return !m_pixmaps.isEmpty(); }
    // Plays from the first frame, repeating; nothing without a clip.
    void Play();
    // Stops on the current frame.
    void Stop();
    bool Playing() const { return m_timer.isActive(); }
    // Frames put on the screen since the window was built: a test sees the animation advance.
    int FramesShown() const { return m_framesShown; }

    // Runs once, from a queued call, after the window has first been shown (the run of the
    // component's OnShow inside the modal loop).
    void SetShownHandler(std::function<void()> handler) { m_shownHandler = std::move(handler); }
    // Runs when the window closes (its modal loop ends).
    void SetCloseHandler(std::function<void()> handler) { m_closeHandler = std::move(handler); }

    void done(int result) override;
    // The user cannot close a progress window (Escape, the window menu): the work ends it, and
    // the Cancel button only asks the work to stop.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowFrame(int index);
    void NextFrame();

    QLabel* m_animation = nullptr;
    QLabel* m_label = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QTimer m_timer;
    QList<QPixmap> m_pixmaps;
    int m_frameIndex = 0;
    int m_framesShown = 0;
    bool m_shownHandled = false;
    std::function<void()> m_shownHandler;
    std::function<void()> m_closeHandler;
};

} // namespace rendo
