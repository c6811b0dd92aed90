#include "TMessageBox2.h"

#include "UiColors.h"
#include "util/DpiScale.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <utility>

namespace rendo {
namespace {

// These are design units, and each use passes through ScaleFromDesign before it reaches a widget.
// The client height covers all three panels: 335 - 32 - 38 leaves 265 for the label area, which
// holds label 10 at 240.
constexpr int kDesignClientWidth = 500;
constexpr int kDesignClientHeight = 335;
constexpr int kAgreeHeight = 32;
constexpr int kBottomHeight = 38;
constexpr int kLabelLeft = 80;
constexpr int kLabelStep = 24; // Label1 at 24, Label2 at 48 ...
constexpr int kIconLeft = 24;
constexpr int kIconTop = 16;
constexpr int kIconSize = 41;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kButtonTop = 3;
constexpr int kButtonGap = 10;
constexpr int kRightMargin = 30;

// Label numbers count from 1 here, whereas m_labels and the record's Lines count from 0. The
// product is scaled as a whole, so rounding errors do not add up from row to row.
int LabelTop(int labelNumber)
{
    return ScaleFromDesign(kLabelStep * labelNumber);
}

// The function-local static is created on first use and shared by all dialogs of the process. An
// empty function means that OpenLink uses the desktop's URL handler.
std::function<bool(const QUrl&)>& LinkOpener()
{
    static std::function<bool(const QUrl&)> opener;
    return opener;
}

// The caption as it is drawn: "&x" shows x, "&&" shows one '&'.
QString WithoutMnemonic(const QString& caption)
{
    // Needed to measure a caption by what is visible: "&Yes" gives "Yes" and "A&&B" gives "A&B".
    // The character after an ampersand is copied without being examined, which is how the second
    // one of a pair survives. A single ampersand at the end has no character after it and is kept.
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) {
            ++i;
        }
        text += caption[i];
    }
    return text;
}

// Works on a copy of the widget's palette, so the other colour roles stay as they were.
void SetTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

} // namespace

TMessageBox2::TMessageBox2(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      m_pnlClient(new QWidget(this)), m_image1(new QLabel(m_pnlClient)), m_pnlAgree(new QWidget(this)),
      m_btnAgree(new QCheckBox(QStringLiteral("同意する"), m_pnlAgree)), m_pnlBottom(new QWidget(this))
{
    setObjectName(QStringLiteral("TMessageBox2"));
    setWindowTitle(QStringLiteral("警告"));
    // The system's message font; without one set for message boxes, the application's font.
    setFont(QApplication::font("QMessageBox"));

    m_pnlClient->setObjectName(QStringLiteral("pnlClient"));
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setAlignment(Qt::AlignCenter);
    m_image1->setGeometry(ScaleFromDesign(kIconLeft), ScaleFromDesign(kIconTop), ScaleFromDesign(kIconSize),
                          ScaleFromDesign(kIconSize));
    for (int i = 0; i < 10; ++i) {
        auto* label = new QLabel(m_pnlClient);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        // Message texts are shown as they are, never interpreted as markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(false);
        label->move(ScaleFromDesign(kLabelLeft), LabelTop(i + 1));
        m_labels[static_cast<std::size_t>(i)] = label;
    }

    m_pnlAgree->setObjectName(QStringLiteral("pnlAgree"));
    m_btnAgree->setObjectName(QStringLiteral("btnAgree"));
    m_btnAgree->setAccessibleName(QStringLiteral("同意する"));
    m_btnAgree->setAccessibleDescription(
        QStringLiteral("メッセージの内容を確認したらチェックします。チェックすると最初のボタンを押せます。"));
    m_btnAgree->move(ScaleFromDesign(82), ScaleFromDesign(3));
    m_btnAgree->resize(m_btnAgree->sizeHint());
    connect(m_btnAgree, &QCheckBox::toggled, this, [this] { UpdateFirstButtonLock(); });

    m_pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(m_pnlBottom);
        button->setObjectName(QStringLiteral("btnButton%1").arg(i + 1));
        button->setGeometry(0, ScaleFromDesign(kButtonTop), ScaleFromDesign(kButtonWidth),
                            ScaleFromDesign(kButtonHeight));
        const auto index = static_cast<std::size_t>(i);
        connect(button, &QPushButton::clicked, this, [this, index] { done(m_buttonResults[index]); });
        m_buttons[index] = button;
    }

    // The design: 500 × 335 with both bottom panels.
    const int width = ScaleFromDesign(kDesignClientWidth);
    const int height = ScaleFromDesign(kDesignClientHeight);
    resize(width, height);
    m_pnlBottom->setGeometry(0, height - ScaleFromDesign(kBottomHeight), width, ScaleFromDesign(kBottomHeight));
    m_pnlAgree->setGeometry(0, m_pnlBottom->y() - ScaleFromDesign(kAgreeHeight), width, ScaleFromDesign(kAgreeHeight));
    m_pnlClient->setGeometry(0, 0, width, m_pnlAgree->y());
    PlaceButtons(width);

    // The dialog sees Esc and Ctrl+C before whichever control has the focus, and the clicks on
    // link labels.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->installEventFilter(this);
    }
}

void TMessageBox2::Prepare(const TMessage2InfoRec& info)
{
    m_info = info;
    if (m_info.MessageNo != 0) {
        ApplyPredefinedMessage2(m_info);
    }

    const QFont plainFont = font();
    QFont linkFont = plainFont;
    linkFont.setUnderline(true);
    const QColor windowText = ToQColor(clWindowText, palette());
    for (QLabel* label : m_labels) {
        label->clear();
        label->unsetCursor();
        label->setFont(plainFont);
        SetTextColor(label, windowText);
    }

    setWindowTitle(m_info.Title);
    const int iconSize = ScaleFromDesign(kIconSize);
    m_image1->resize(iconSize, iconSize);
    QStyle::StandardPixmap icon = QStyle::SP_CustomBase;
    switch (m_info.Kind) {
    case 0:
        icon = QStyle::SP_MessageBoxWarning;
        break;
    case 1:
        icon = QStyle::SP_MessageBoxCritical;
        break;
    case 2:
        icon = QStyle::SP_MessageBoxInformation;
        break;
    case 3:
        icon = QStyle::SP_MessageBoxQuestion;
        break;
    default:
        break;
    }
    if (icon == QStyle::SP_CustomBase) {
        m_image1->clear();
    } else {
        m_image1->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(QSize(iconSize, iconSize)));
    }

    // The label area ends above the label two rows below the last text, so that an empty line
    // between texts does not push the last one out of sight.
    int lastLine = 0;
    int rightEdge = ScaleFromDesign(kDesignClientWidth);
    for (std::size_t i = 0; i < m_labels.size(); ++i) {
        const TMessage2CaptionRec& line = m_info.Lines[i];
        QLabel* label = m_labels[i];
        label->setText(line.Text);
        if (line.Link.isEmpty()) {
            SetTextColor(label, ToQColor(line.Color, palette()));
        } else {
            SetTextColor(label, ToQColor(clBlue));
            label->setFont(linkFont);
            label->setCursor(Qt::PointingHandCursor);
        }
        label->resize(label->sizeHint());
        if (!line.Text.isEmpty()) {
            lastLine = static_cast<int>(i) + 1;
        }
        rightEdge = std::max(rightEdge, label->x() + label->width());
    }
    const int clientWidth = ScaleFromDesign(kRightMargin) + rightEdge;

    const int fullClientHeight = ScaleFromDesign(kDesignClientHeight - kAgreeHeight - kBottomHeight);
    int labelAreaHeight = fullClientHeight;
    if (lastLine < 2) {
        labelAreaHeight = LabelTop(3);
    } else if (lastLine <= 8) {
        labelAreaHeight = LabelTop(lastLine + 2);
    }
    int clientHeight = labelAreaHeight + ScaleFromDesign(kBottomHeight);

    std::array<Message2Button, 3> kinds{};
    m_shownButtons = Message2ShownButtons(m_info.Buttons, kinds);
    const QFontMetrics metrics(font());
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        QPushButton* button = m_buttons[i];
        button->hide();
        button->setEnabled(true);
        button->setDefault(false);
        button->resize(ScaleFromDesign(kButtonWidth), ScaleFromDesign(kButtonHeight));
        m_buttonResults[i] = 0;
        if (static_cast<int>(i) >= m_shownButtons) {
            continue;
        }
        button->show();
        button->setText(Message2ButtonCaption(kinds[i]));
        m_buttonResults[i] = Message2ButtonResult(kinds[i]);
        const QString& custom = m_info.ButtonCaptions[i];
        if (!custom.isEmpty()) {
            button->setText(custom);
            // 1.3 times the text width, truncated.
            const int wanted = metrics.horizontalAdvance(WithoutMnemonic(custom)) * 13 / 10;
            if (wanted > button->width()) {
                button->resize(wanted, button->height());
            }
        }
        const QString caption = WithoutMnemonic(button->text());
        button->setAccessibleName(caption);
        button->setAccessibleDescription(QStringLiteral("メッセージに「%1」と答えます。").arg(caption));
    }
    PlaceButtons(clientWidth);
    // A default index without a button falls back to the first button, as the tab order would.
    m_defaultButton = -1;
    if (m_shownButtons > 0) {
        m_defaultButton = m_info.DefaultButton >= 0 && m_info.DefaultButton < m_shownButtons ? m_info.DefaultButton : 0;
        m_buttons[static_cast<std::size_t>(m_defaultButton)]->setDefault(true);
    }

    m_pnlAgree->hide();
    if (m_info.AgreeCaption.trimmed().isEmpty()) {
        m_info.AgreeMode = 0;
    }
    if (m_info.AgreeMode != 0) {
        m_btnAgree->setText(m_info.AgreeCaption);
        m_btnAgree->setAccessibleName(WithoutMnemonic(m_info.AgreeCaption));
        m_btnAgree->resize(m_btnAgree->sizeHint());
        clientHeight += ScaleFromDesign(kAgreeHeight);
    }
    {
        // Setting the tick runs the lock through the toggled signal only when it changes.
        const QSignalBlocker blocker(m_btnAgree);
        m_btnAgree->setChecked(m_info.AgreeMode != 0 && m_info.AgreeChecked);
    }
    UpdateFirstButtonLock();

    setFixedSize(clientWidth, clientHeight);
    m_pnlBottom->setGeometry(0, clientHeight - ScaleFromDesign(kBottomHeight), clientWidth,
                             ScaleFromDesign(kBottomHeight));
    if (m_info.AgreeMode != 0) {
        m_pnlAgree->setGeometry(0, m_pnlBottom->y() - ScaleFromDesign(kAgreeHeight), clientWidth,
                                ScaleFromDesign(kAgreeHeight));
        m_pnlAgree->show();
    }
    m_pnlClient->setGeometry(0, 0, clientWidth, labelAreaHeight);
    CentreOnScreen();
}

bool TMessageBox2::AgreeChecked() const
{
    return m_btnAgree->isChecked();
}

// Of the record, only AgreeChecked is written back. When the dialog was destroyed together with
// its owner, the tick can no longer be read and the record keeps its old value.
int TMessageBox2::Execute(TMessage2InfoRec& info, QWidget* owner)
{
    if (owner == nullptr) {
        // There may be no active window either. The dialog then runs without a parent.
        owner = QApplication::activeWindow();
    }
    // The owner may go away while the dialog runs; then so does the dialog.
    QPointer<TMessageBox2> box = new TMessageBox2(owner);
    box->Prepare(info);
    const int result = box->exec();
    if (box.isNull()) {
        return result;
    }
    info.AgreeChecked = box->AgreeChecked();
    delete box.data();
    return result;
}

void TMessageBox2::SetLinkOpener(std::function<bool(const QUrl&)> opener)
{
    LinkOpener() = std::move(opener);
}

QUrl TMessageBox2::LinkUrl(const QString& link)
{
    // "www.example.com:8080" parses with the host as its scheme; a scheme has no dots.
    const QUrl url(link);
    if (url.isValid() && !url.scheme().isEmpty() && !url.scheme().contains(QLatin1Char('.'))) {
        return url;
    }
    return QUrl::fromUserInput(link);
}

void TMessageBox2::reject()
{
    // Ends with 2 instead of QDialog's own rejected code 0, so that callers see the same result as
    // from a Cancel button.
    done(2);
}

bool TMessageBox2::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        if (HandleKey(static_cast<QKeyEvent*>(event))) {
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const auto found = std::find(m_labels.begin(), m_labels.end(), watched);
        // The release must happen inside the label. Pressing on a link and letting go elsewhere
        // therefore cancels the click, because Qt sends the release to the widget that was
        // pressed.
        if (found != m_labels.end() && mouse->button() == Qt::LeftButton &&
            (*found)->rect().contains(mouse->position().toPoint())) {
            const int index = static_cast<int>(found - m_labels.begin());
            if (!m_info.Lines[static_cast<std::size_t>(index)].Link.isEmpty()) {
                OpenLink(index);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TMessageBox2::keyPressEvent(QKeyEvent* event)
{
    // Covers keys sent to the dialog itself, for which the filter on the children is not called.
    if (HandleKey(event)) {
        return;
    }
    QDialog::keyPressEvent(event);
}

void TMessageBox2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Again now that the window frame is known.
    CentreOnScreen();
    // In this mode the first button can be locked at the start, so the focus goes to the check box
    // that unlocks it.
    if (m_info.AgreeMode == 1) {
        m_btnAgree->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (m_defaultButton >= 0) {
        QPushButton* button = m_buttons[static_cast<std::size_t>(m_defaultButton)];
        if (button->isVisible() && button->isEnabled()) {
            button->setFocus(Qt::OtherFocusReason);
        }
    }
}

bool TMessageBox2::HandleKey(QKeyEvent* event)
{
    // The keypad flag only tells where the key sits, so it is dropped before comparing. Other
    // modifiers make the key a different one.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        event->accept();
        reject();
        return true;
    }
    if (event->key() == Qt::Key_C && modifiers == Qt::ControlModifier) {
        event->accept();
        QGuiApplication::clipboard()->setText(Message2ClipboardText(m_info));
        return true;
    }
    return false;
}

void TMessageBox2::OpenLink(int lineIndex)
{
    // A copy, so the text given to the signal stays the same even if the opener causes the record
    // to be replaced.
    const QString link = m_info.Lines[static_cast<std::size_t>(lineIndex)].Link;
    const QUrl url = LinkUrl(link);
    if (LinkOpener()) {
        LinkOpener()(url);
    } else {
        QDesktopServices::openUrl(url);
    }
    // Visited, whether or not a browser could be started.
    SetTextColor(m_labels[static_cast<std::size_t>(lineIndex)], ToQColor(clPurple));
    emit LinkClicked(lineIndex, link);
}

void TMessageBox2::CentreOnScreen()
{
    // The available area excludes the taskbar. The primary screen stands in when the dialog has no
    // screen, and without any screen the position is left alone.
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TMessageBox2::UpdateFirstButtonLock()
{
    // Only mode 1 ties the first button to the tick. In other modes the check box, if shown, is
    // merely reported through AgreeChecked.
    if (m_info.AgreeMode == 1) {
        m_buttons[0]->setEnabled(m_btnAgree->isChecked());
    } else {
        m_buttons[0]->setEnabled(true);
    }
}

// Changes only the horizontal positions, working from the current widths. In a client 530 wide
// with buttons of 75 and a gap of 10, one button starts at 227, two at 180 and 275, three at 142,
// 227 and 312. Two buttons stand one gap either side of the centre, hence 20 apart.
void TMessageBox2::PlaceButtons(int clientWidth)
{
    const int gap = ScaleFromDesign(kButtonGap);
    const int centre = clientWidth / 2;
    QPushButton* first = m_buttons[0];
    QPushButton* second = m_buttons[1];
    QPushButton* third = m_buttons[2];
    switch (m_shownButtons) {
    case 1:
        first->move((clientWidth - first->width()) / 2, first->y());
        break;
    case 2:
        first->move(centre - gap - first->width(), first->y());
        second->move(centre + gap, second->y());
        break;
    case 3:
        second->move((clientWidth - second->width()) / 2, second->y());
        first->move(second->x() - gap - first->width(), first->y());
        third->move(second->x() + second->width() + gap, third->y());
        break;
    default:
        break;
    }
}

} // namespace rendo
