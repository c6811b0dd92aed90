#include "WizardScreens.h"

#include "SampleInstallation.h"
#include "ScreenshotWriter.h"

#include "data/SharedSettings.h"
#include "data/SysDef.h"
#include "data/TDM.h"
#include "logon/TLogonBox.h"
#include "main/ProgramStartup.h"
#include "main/ReviewAssetsDialog.h"
#include "main/TForm1.h"
#include "main/WizardProgram.h"
#include "selection/DataSentakuModel.h"
#include "selection/TDataSentakuBox.h"
#include "ui/TxWizard.h"
#include "util/RecordingMessageService.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace rendo {
namespace {

// Answers the first modal window of type T that shows, polling the event loop.
template <class T>
void WhenModal(std::function<void(T*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    int tries = 0;
    QObject::connect(timer, &QTimer::timeout, [timer, act, tries]() mutable {
        if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(window);
        } else if (++tries > 500) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

void Click(TForm1& form, const char* name)
{
    QTest::mouseClick(form.findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
}

} // namespace

void WriteWizardScreens(ScreenshotWriter& writer)
{
    SampleStartup sample;
    if (!sample.Start("wizard screens")) {
        return;
    }
    // The pages are photographed, not the messages: they are answered, and any that shows is
    // reported, since none should.
    RecordingMessageService messages;
    struct Report
    {
        RecordingMessageService& messages;
        ~Report()
        {
            for (const auto& shown : messages.shown()) {
                std::fprintf(stderr, "wizard screens: message %s\n", shown.text.toUtf8().constData());
            }
        }
    } report{messages};
    WizardProgram::InstallWindowServices();
    ProgramStartup startup(DemoProgramFolder() + "/mirabos-rendo");
    TForm1 form(startup, TWizardCommandLine());
    if (!form.FormCreate() || !form.Initialise()) {
        std::fprintf(stderr, "wizard screens: the window could not start\n");
        return;
    }
    WhenModal<TLogonBox>([](TLogonBox* box) {
        // Earlier screens leave the client/server mode chosen; the sample installation is stand-alone.
        QTest::mouseClick(box->findChild<QRadioButton*>(QStringLiteral("rbStandalone")), Qt::LeftButton);
        box->findChild<QLineEdit*>(QStringLiteral("edtCode"))->setText(QStringLiteral("10"));
        box->findChild<QLineEdit*>(QStringLiteral("edtPassword"))->setText(QStringLiteral("gyKj0F64"));
        QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        if (box->isVisible()) {
            box->reject();
        }
    });
    form.show();
    for (int i = 0; i < 500 && !form.LoggedOn(); ++i) {
        QTest::qWait(20);
    }
    if (!form.LoggedOn()) {
        std::fprintf(stderr, "wizard screens: the log-on failed\n");
        return;
    }
    // The log-on over it has gone: the window is the active one again, so its focus shows.
    form.activateWindow();
    QApplication::processEvents();
    writer.Save(QStringLiteral("wizard-page1-introduction"), &form);
    Click(form, "Button2");
    writer.Save(QStringLiteral("wizard-page2-no-data"), &form);
    WhenModal<TDataSentakuBox>([](TDataSentakuBox* box) {
        for (int row = 0; row < box->model()->rowCount(); ++row) {
            const TDataListRec* record = box->model()->record(row);
            if (record && record->Rec == 1) {
                box->grid()->setCurrentIndex(box->model()->index(row, 1));
                break;
            }
        }
        QTest::keyClick(box->grid(), Qt::Key_F12);
    });
    Click(form, "btnDataSentaku");
    writer.Save(QStringLiteral("wizard-page2-data"), &form);
    Click(form, "Button2");
    form.findChild<QLineEdit*>(QStringLiteral("Edit4a"))
        ->setText(QString::fromStdString(Shared().UserDataFolder + "/mirabos-rendo.xml"));
    writer.Save(QStringLiteral("wizard-page4-file"), &form);
    Click(form, "Button2");
    writer.Save(QStringLiteral("wizard-page5-summary"), &form);
    // The assets of the review's first schedule, opened by Enter on its row.
    auto* review = form.findChild<QTableView*>(QStringLiteral("gridReview"));
    WhenModal<ReviewAssetsDialog>([&writer](ReviewAssetsDialog* dialog) {
        writer.Save(QStringLiteral("wizard-review-assets"), dialog);
        dialog->reject();
    });
    review->setFocus();
    review->setCurrentIndex(review->model()->index(0, 0));
    QTest::keyClick(review, Qt::Key_Return);
    // Closing without the export: the close-down runs.
    form.close();
}

} // namespace rendo
