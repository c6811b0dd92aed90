// How long the data selection takes to load and fill its grid with a full data list: a sample
// installation in a temporary folder whose data list is grown to 9,999 slots, every one named
// as a corporation of data version 15 so that the wizard's conditions show them all.
//
//     data-sentaku-bench [RUNS]          (default 5; runs offscreen unless QT_QPA_PLATFORM is set)

#include "data/SharedSettings.h"
#include "data/SysDef.h"
#include "data/TDM.h"
#include "data/firebird/FbError.h"
#include "data/firebird/FbStatement.h"
#include "data/firebird/FbTransaction.h"
#include "demo/DemoInstallation.h"
#include "demo/DemoText.h"
#include "selection/DataSentakuModel.h"
#include "selection/TDataSentakuBox.h"
#include "selection/TDataSentakuListCtl.h"
#include "shell/AppEnvironment.h"
#include "ui/JapaneseDesktop.h"
#include "util/RecordingMessageService.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace rendo;

constexpr int kSlots = 9999;

double Milliseconds(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

void RunSql(const std::string& sql, const std::function<void(FbStatement&)>& bind = {})
{
    FbTransaction transaction(DM().IBDatabaseDEF);
    transaction.start();
    {
        FbStatement statement(DM().IBDatabaseDEF, transaction);
        statement.setSql(sql);
        if (bind) {
            bind(statement);
        }
        statement.execute();
        // A selectable procedure makes its rows as they are fetched.
        while (statement.isOpen() && !statement.eof()) {
            statement.next();
        }
        statement.close();
    }
    transaction.commit();
}

// Every slot up to 9,999, each named, as a corporation of version 15 with a code.
void GrowDataList()
{
    std::string base;
    {
        FbTransaction transaction(DM().IBDatabaseDEF);
        transaction.start();
        FbStatement query(DM().IBDatabaseDEF, transaction);
        query.setSql("SELECT PATH FROM DATAPLACEMAN WHERE REC=0");
        query.open();
        base = query.field("PATH").asText();
        query.close();
        transaction.commit();
    }
    RunSql("SELECT REC FROM SP_DATALIST_INSERT(0, :PATHTEXT, :MAXCNT)", [&](FbStatement& s) {
        s.param("PATHTEXT").setText(base);
        s.param("MAXCNT").setInteger(kSlots);
    });
    RunSql("UPDATE DATALIST SET ENTTEXT=:NAME||REC, SHOUGOU=:NAME||REC, DATATYPE=1, CODETYPE=1, NENDO=10, "
           "KISHU=DATE '2023-04-01', KIMATU=DATE '2024-03-31', VER_MAJOR=15, VER_MINOR1=0, "
           "DATACODE=LPAD(REC, 4, '0') WHERE COALESCE(ENTTEXT,'')=''",
           [](FbStatement& s) { s.param("NAME").setText(Sjis("ベンチ法人")); });
}

struct Figures
{
    double load = 0;    // the list store's Execute alone
    double prepare = 0; // load, filter and fill, as the dialog opens
    double paint = 0;   // show and the first paint of the grid
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    InstallJapaneseDesktop();
    RecordingMessageService messages; // nobody is there to answer a dialog

    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) {
        const QString lock = folder.filePath(QStringLiteral("lock"));
        QDir().mkpath(lock);
        qputenv("FIREBIRD_LOCK", lock.toLocal8Bit());
    }
    const std::string demoFolder = QDir::cleanPath(app.applicationDirPath() + "/../src/demo").toStdString();
    const std::string root = folder.filePath(QStringLiteral("root")).toStdString();
    ::setenv("MBRENDO_ROOT", root.c_str(), 1);
    try {
        DemoOptions options;
        options.root = root;
        options.programFolder = demoFolder;
        DemoInstallation installation(options);
        installation.prepare();
        installation.build();
    } catch (const std::exception& error) {
        const auto* database = dynamic_cast<const EFirebirdError*>(&error);
        std::fprintf(stderr, "no sample installation: %s\n",
                     database ? qPrintable(database->messageText()) : error.what());
        return 1;
    }

    AppEnvironment environment(demoFolder + "/mirabos-rendo");
    QString failure;
    if (!environment.RunPhaseA() || !environment.RunPhaseB(failure)) {
        std::fprintf(stderr, "the sample installation does not start: %s\n", qPrintable(failure));
        return 1;
    }
    ScopedDataModule module;
    if (!DM().fnAccDefConnected("", 1)) {
        std::fprintf(stderr, "no system database\n");
        return 1;
    }
    Shared().OperatorCode = 100000010;
    Shared().OperatorJobLevel = 9;
    fnGetSysDef();
    GrowDataList();

    const QStringList parameters = {QStringLiteral("SyoriType=3"),     QStringLiteral("JyokenSet=1"),
                                    QStringLiteral("DataType=-13"),    QStringLiteral("CodeType=0"),
                                    QStringLiteral("DataVerMajor=15"), QStringLiteral("FormStyle=2")};
    std::vector<Figures> figures;
    int loaded = 0;
    int shown = 0;
    for (int run = 0; run < runs; ++run) {
        Figures f;
        {
            TDataSentakuListCtl list;
            QElapsedTimer timer;
            timer.start();
            list.Execute(0, 1, std::string(), false);
            f.load = Milliseconds(timer);
            loaded = list.ResultCount();
        }
        TDataSentakuBox box;
        box.SetParams(parameters);
        QElapsedTimer timer;
        timer.start();
        box.PrepareOpening();
        f.prepare = Milliseconds(timer);
        timer.restart();
        box.show();
        box.grid()->viewport()->repaint();
        QApplication::processEvents();
        f.paint = Milliseconds(timer);
        shown = box.model()->rowCount();
        box.hide();
        figures.push_back(f);
    }
    auto best = [&](double Figures::*member) {
        double value = figures.front().*member;
        for (const Figures& f : figures) {
            value = std::min(value, f.*member);
        }
        return value;
    };
    std::printf("data list rows loaded: %d, grid rows shown: %d, runs: %d\n", loaded, shown, runs);
    std::printf("%-34s %10s\n", "step", "best ms");
    std::printf("%-34s %10.1f\n", "list load (Execute)", best(&Figures::load));
    std::printf("%-34s %10.1f\n", "open: load + filter + fill", best(&Figures::prepare));
    std::printf("%-34s %10.1f\n", "show + first paint", best(&Figures::paint));
    std::printf("%-34s %10.1f  (target <= 100)\n", "open + first paint",
                best(&Figures::prepare) + best(&Figures::paint));
    return 0;
}
