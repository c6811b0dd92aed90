/*
 * Builds a fixed-size dialog that plays a list of pixmaps in a label. SetClip converts the clip's
 * images once and sets the timer interval, Play starts the timer, and each timeout goes through
 * NextFrame to ShowFrame. The pixmap list, the frame index and the timer are the shared state, so
 * a clip must be set before Play has any effect. Two one-way hooks tell the owner when the window
 * is first shown and when it closes.
 */
#include "TxProgressForm.h"

#include "util/DpiScale.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

namespace rendo {
namespace {

constexpr int kClientWidth = 380;
constexpr int kClientHeight = 100;

} // namespace

TxProgressForm::TxProgressForm(QWidget* parent, const QFont& font, bool withCancel, TxLabelPosition position)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("TxProgressForm"));
    setFont(font);
    setFixedSize(ScaleFromDesign(kClientWidth), ScaleFromDesign(kClientHeight));

    m_animation = new QLabel(this);
    m_animation->setObjectName(QStringLiteral("Animate1"));
    m_animation->setAlignment(Qt::AlignCenter);

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("Label1"));
    // Plain text keeps markup characters in a message, such as "<", from being read as rich text.
    m_label->setTextFormat(Qt::PlainText);
    // Measured from the font, so it is the one size below that is not passed through
    // ScaleFromDesign.
    const int labelHeight = QFontMetrics(font).height(); // the height of "Wq": a full line

    // Tops at 96 dpi: with the button the pair sits near the top, without it at mid-height.
    const int half = kClientHeight / 2;
    int animationTop = 16;
    int labelLeft = position == TxLabelPosition::xlpBottom ? 20 : 60;
    int labelTop = position == TxLabelPosition::xlpBottom ? 52 : 24;
    if (withCancel) {
        m_cancelButton = new QPushButton(QStringLiteral("キャンセル"), this);
        m_cancelButton->setObjectName(QStringLiteral("btnCancel"));
        m_cancelButton->setAccessibleName(QStringLiteral("キャンセル"));
        m_cancelButton->setAccessibleDescription(QStringLiteral("処理を中止します。"));
        // Centred: (380 - 76) / 2 = 152.
        m_cancelButton->setGeometry(ScaleFromDesign(152), ScaleFromDesign(67), ScaleFromDesign(76),
                                    ScaleFromDesign(23));
    } else {
        // With half = 50 the animation spans 30 to 62, and the label starts at 70 below it or at
        // 42 beside it.
        animationTop = half - 20;
        labelTop = position == TxLabelPosition::xlpBottom ? half + 20 : half - 8;
    }
    m_animation->setGeometry(ScaleFromDesign(20), ScaleFromDesign(animationTop), ScaleFromDesign(32),
                             ScaleFromDesign(32));
    m_label->setGeometry(ScaleFromDesign(labelLeft), ScaleFromDesign(labelTop), ScaleFromDesign(300), labelHeight);

    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TxProgressForm::NextFrame);
}

TxProgressForm::~TxProgressForm() = default;

void TxProgressForm::SetClip(const AviClip& clip)
{
    // Read before the stop, since Playing() is just the timer's state. An empty clip leaves the
    // timer stopped even if it was running.
    const bool playing = Playing();
    m_timer.stop();
    m_pixmaps.clear();
    for (const QImage& frame : clip.Frames()) {
        m_pixmaps.append(QPixmap::fromImage(frame));
    }
    m_timer.setInterval(clip.IntervalMs());
    if (m_pixmaps.isEmpty()) {
        m_animation->clear();
        return;
    }
    ShowFrame(0);
    if (playing) {
        m_timer.start();
    }
}

void TxProgressForm::Play()
{
    if (m_pixmaps.isEmpty()) {
        return;
    }
    ShowFrame(0);
    m_timer.start();
}

void TxProgressForm::Stop()
{
    m_timer.stop();
}

void TxProgressForm::done(int result)
{
    // Runs before the base class hides the window and ends its modal loop.
    if (m_closeHandler) {
        m_closeHandler();
    }
    QDialog::done(result);
}

// QDialog sends Escape and close requests here, so the empty body leaves done() or accept() as the
// way out.
void TxProgressForm::reject() {}

void TxProgressForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore after minimizing.
    if (!m_shownHandled && m_shownHandler && !event->spontaneous()) {
        m_shownHandled = true;
        // Queued, so that the window is on the screen and its modal loop runs first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // moved out: the handler may free this window
                std::function<void()> handler = std::move(m_shownHandler);
                // The local copy keeps the callable alive if the form is deleted, so nothing after
                // this call may use the form.
                handler();
            },
            Qt::QueuedConnection);
    }
}

void TxProgressForm::ShowFrame(int index)
{
    // The index must lie within m_pixmaps; callers check for an empty list first.
    m_frameIndex = index;
    m_animation->setPixmap(m_pixmaps.at(index));
    ++m_framesShown;
}

void TxProgressForm::NextFrame()
{
    if (!m_pixmaps.isEmpty()) {
        // Wraps to the start: with 3 frames, index 2 gives 3 % 3 = 0.
        ShowFrame((m_frameIndex + 1) % static_cast<int>(m_pixmaps.size()));
    }
}

} // namespace rendo
