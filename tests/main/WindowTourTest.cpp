// Every window of the tour the screenshots take (tools/screenshots), walked offscreen: each
// control a user can reach with the keyboard is named for a screen reader, and at the scale the
// program runs with (QT_SCALE_FACTOR: 2 and 1.5) no label or button is smaller than its text.

#include "KitScreens.h"
#include "LogonScreens.h"
#include "PlaceScreens.h"
#include "ScreenshotWriter.h"
#include "SelectionScreens.h"
#include "WizardScreens.h"

#include "ui/ClipDecoderModule.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>
#include <gtest/gtest.h>
#include <map>

namespace rendo {
namespace {

struct WindowFindings
{
    QStringList unnamed;
    QStringList clipped;
};

// The windows the tour must reach; a group that could not start leaves its windows out.
const char* const kExpectedWindows[] = {
    "message-information",    "message2-colours-links-consent",
    "input-password",         "save-file",
    "computer-choice",        "progress-cancel",
    "logon-standalone",       "logon-client-server",
    "logon-server-settings",  "data-place-box",
    "server-sentaku-box",     "which-data-set-box",
    "selection-data-sentaku", "selection-search-conditions",
    "selection-data-details", "wizard-page1-introduction",
    "wizard-page2-data",      "wizard-page4-file",
    "wizard-page5-summary",   "wizard-review-assets",
};

QString Describe(const QWidget* widget)
{
    QString name = widget->objectName();
    if (name.isEmpty()) {
        // A control made in code without a name: its class and the nearest named parent.
        const QWidget* parent = widget->parentWidget();
        while (parent && parent->objectName().isEmpty()) {
            parent = parent->parentWidget();
        }
        name = QStringLiteral("%1 in %2")
                   .arg(QString::fromLatin1(widget->metaObject()->className()),
                        parent ? parent->objectName() : QStringLiteral("?"));
    }
    return name;
}

// The line edit inside a spin box or a combo box is read through its owner; the controls of
// Qt's file dialog are Qt's own.
bool ReadThroughOwner(const QWidget* widget)
{
    for (const QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (qobject_cast<const QAbstractSpinBox*>(parent) || qobject_cast<const QComboBox*>(parent) ||
            qobject_cast<const QFileDialog*>(parent)) {
            return true;
        }
    }
    return false;
}

QString MissingName(QWidget* widget)
{
    if (widget->accessibleName().isEmpty()) {
        return QStringLiteral("no accessible name");
    }
    if (widget->accessibleDescription().isEmpty()) {
        return QStringLiteral("no accessible description");
    }
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    if (!face) {
        return QStringLiteral("no accessible interface");
    }
    // On this platform a combo box gives its current item as the name (the label reaches the
    // screen reader through the buddy); its description is still the one set.
    const bool combo = qobject_cast<QComboBox*>(widget);
    if (combo ? face->text(QAccessible::Description) != widget->accessibleDescription()
              : face->text(QAccessible::Name) != widget->accessibleName()) {
        return QStringLiteral("the screen reader is not given the name");
    }
    return QString();
}

// A push button's size hint carries the style's least width, which buttons drawn to the Windows
// sizes are under on purpose: for them the text must fit the button's contents.
bool Clipped(const QWidget* widget)
{
    if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        return text.width() + icon > contents.width() || text.height() > contents.height();
    }
    const QSize hint = widget->sizeHint();
    const auto* label = qobject_cast<const QLabel*>(widget);
    if (label && label->wordWrap()) {
        return label->heightForWidth(label->width()) > label->height();
    }
    return hint.width() > widget->width() || hint.height() > widget->height();
}

WindowFindings Inspect(QWidget* window)
{
    WindowFindings found;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        if (widget->window() != window || !widget->isVisible()) {
            continue;
        }
        if (widget->focusPolicy() != Qt::NoFocus && widget->isEnabled() && !ReadThroughOwner(widget)) {
            const QString missing = MissingName(widget);
            if (!missing.isEmpty()) {
                found.unnamed << Describe(widget) + QStringLiteral(": ") + missing;
            }
        }
        if ((qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget)) && !ReadThroughOwner(widget) &&
            Clipped(widget)) {
            found.clipped << QStringLiteral("%1: needs %2x%3, has %4x%5")
                                 .arg(Describe(widget))
                                 .arg(widget->sizeHint().width())
                                 .arg(widget->sizeHint().height())
                                 .arg(widget->width())
                                 .arg(widget->height());
        }
    }
    return found;
}

class WindowTourTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ClipDecoderModule::UseFile(QStringLiteral(RENDO_CLIP_MODULE));
        ScreenshotWriter writer{QString()};
        writer.SetInspector([](const QString& name, QWidget* window) { s_windows[name] = Inspect(window); });
        WriteKitScreens(writer);
        WriteLogonScreens(writer);
        WritePlaceScreens(writer);
        WriteSelectionScreens(writer);
        WriteWizardScreens(writer);
        s_failures = writer.failures();
    }

    static void ExpectEveryWindow()
    {
        EXPECT_EQ(s_failures, 0);
        for (const char* name : kExpectedWindows) {
            EXPECT_TRUE(s_windows.count(QString::fromLatin1(name))) << name << " was not reached";
        }
    }

    static inline std::map<QString, WindowFindings> s_windows;
    static inline int s_failures = 0;
};

TEST_F(WindowTourTest, EveryFocusableControlIsNamedForAScreenReader)
{
    ExpectEveryWindow();
    for (const auto& [window, found] : s_windows) {
        EXPECT_TRUE(found.unnamed.isEmpty())
            << window.toStdString() << ":\n  " << found.unnamed.join(QStringLiteral("\n  ")).toStdString();
    }
}

TEST_F(WindowTourTest, NoLabelOrButtonIsClippedAtTheScale)
{
    // The scale the program was started with is the one the windows are drawn at.
    const double scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
    ASSERT_GT(scale, 1.0);
    ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), scale);
    ExpectEveryWindow();
    for (const auto& [window, found] : s_windows) {
        EXPECT_TRUE(found.clipped.isEmpty())
            << window.toStdString() << ":\n  " << found.clipped.join(QStringLiteral("\n  ")).toStdString();
    }
}

} // namespace
} // namespace rendo
