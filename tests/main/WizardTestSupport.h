#pragma once

// Driving the wizard's windows as a user would: modal dialogs are answered when they show
// (polled, so that a dialog over a dialog is answered in turn), the log-on and the data
// selection are filled in; WizardWindowTest holds what the window's tests share.

#include "DemoRoot.h"
#include "ProgramRunSupport.h"
#include "main/ProgramStartup.h"
#include "main/TForm1.h"
#include "ui/TxWizard.h"
#include "util/RecordingInputService.h"
#include "util/RecordingMessageService.h"

#include "logon/TLogonBox.h"
#include "selection/DataSentakuModel.h"
#include "selection/TDataSentakuBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>

namespace rendo {

inline constexpr const char* kOperatorCode = "10";
inline constexpr const char* kOperatorPassword = "gyKj0F64"; // operator 10, as the demo builder makes it

// Runs act once a modal window of type T is the active one (fails the test when none shows).
template <class T>
void WhenModal(std::function<void(T*)> act, int timeoutMs = 15000)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, [timer, started, act, timeoutMs] {
        if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(window);
        } else if (started->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            QWidget* modal = QApplication::activeModalWidget();
            ADD_FAILURE() << "no modal " << T::staticMetaObject.className() << " showed; the modal window is "
                          << (modal ? modal->metaObject()->className() : "none");
        }
    });
    timer->start();
}

// Runs act once the condition holds, without blocking the caller (polled from the event loop).
inline void WhenTrue(std::function<bool()> condition, std::function<void()> act, int timeoutMs = 15000)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, [timer, started, condition, act, timeoutMs] {
        if (condition()) {
            timer->stop();
            timer->deleteLater();
            act();
        } else if (started->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the condition never held";
        }
    });
    timer->start();
}

inline void AnswerLogOn(TLogonBox* box, const char* code = kOperatorCode, const char* password = kOperatorPassword)
{
    box->findChild<QLineEdit*>(QStringLiteral("edtCode"))->setText(QString::fromLatin1(code));
    box->findChild<QLineEdit*>(QStringLiteral("edtPassword"))->setText(QString::fromLatin1(password));
    QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
}

// Chooses the data set of the slot with F12; ADD_FAILURE and Esc when the dialog does not offer it.
inline void ChooseSlot(TDataSentakuBox* box, int rec)
{
    for (int row = 0; row < box->model()->rowCount(); ++row) {
        const TDataListRec* record = box->model()->record(row);
        if (record && record->Rec == rec) {
            box->grid()->setCurrentIndex(box->model()->index(row, 1));
            QTest::keyClick(box->grid(), Qt::Key_F12);
            // A refused choice keeps the dialog open: leave it rather than wait for ever.
            QPointer<TDataSentakuBox> open(box);
            QTimer::singleShot(1000, [open, rec] {
                if (open && open->isVisible()) {
                    ADD_FAILURE() << "slot " << rec << " was refused";
                    QTest::keyClick(open->grid(), Qt::Key_Escape);
                }
            });
            return;
        }
    }
    ADD_FAILURE() << "slot " << rec << " is not offered";
    QTest::keyClick(box->grid(), Qt::Key_Escape);
}

// What the tests of the wizard's window share: the sample installation, the recorded messages and
// input, a folder for the files written, the start-up and the window, and the ways to reach its
// controls. Each test class makes and ends them its own way.
class WizardWindowTest : public ::testing::Test
{
protected:
    template <class T>
    T* child(const char* name) const
    {
        // Through the wizard, which builds its later pages on first need.
        m_form->Wizard();
        T* widget = m_form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // What the user was told, for the failure output.
    std::string told() const
    {
        std::string text;
        for (const auto& shown : m_messages.shown()) {
            text += shown.text.toStdString() + " | ";
        }
        for (const auto& shown : m_messages.shownMessage2()) {
            text += shown.Lines[0].Text.toStdString() + " / " + shown.Lines[1].Text.toStdString() + " | ";
        }
        return text;
    }
    QString page() const { return m_form->Wizard()->ActivePage(); }
    void next() { QTest::mouseClick(child<QPushButton>("Button2"), Qt::LeftButton); }
    int dataInfoRows() const { return child<QTableView>("listDataInfo")->model()->rowCount(); }
    std::string outputFile(const char* name) const
    {
        return m_output.filePath(QString::fromLatin1(name)).toStdString();
    }

    DemoStartup m_demo;
    RecordingMessageService m_messages;
    RecordingInputService m_input;
    QTemporaryDir m_output;
    std::unique_ptr<ProgramStartup> m_startup;
    std::unique_ptr<TForm1> m_form;
};

} // namespace rendo
