// The framework's hooks live exactly as long as their owner: installed by it, heard through it, and gone
// with it, so no hook calls into a program part that has ended.

#include "main/FrameworkHooks.h"

#include "data/DbErrorLog.h"
#include "data/TDM.h"
#include "ui/SyoriRegistry.h"
#include "util/RecordingMessageService.h"

#include <gtest/gtest.h>
#include <thread>

namespace rendo {
namespace {

TEST(FrameworkHooksTest, HooksLastAsLongAsTheirOwnerAndReportFatalErrorsThroughIt)
{
    RecordingMessageService messages;
    int fatalReports = 0;
    {
        FrameworkHooks hooks;
        EXPECT_FALSE(TDM::DataCheckHook()) << "nothing is installed before it is asked for";
        hooks.InstallDataCheck();
        hooks.InstallWindowHooks(SyoriKidouHook);
        EXPECT_TRUE(TDM::DataCheckHook());
        QObject::connect(&hooks, &FrameworkHooks::FatalDatabaseError, [&fatalReports] { ++fatalReports; });
        // A lost connection reported on a worker, as a database call on the worker would.
        std::thread worker([] {
            ReportDbError(DbErrorInfo{335544726, -902, QStringLiteral("Error reading data from the connection.")},
                          QStringLiteral("TDM.x"), QStringLiteral("x"));
        });
        worker.join();
        EXPECT_EQ(fatalReports, 1);
        hooks.RemoveDataCheck();
        EXPECT_FALSE(TDM::DataCheckHook());
        hooks.InstallDataCheck();
    }
    EXPECT_FALSE(TDM::DataCheckHook()) << "the owner's end removes the data check";
    ResetDbErrorStateForTests();
    ReportDbError(DbErrorInfo{335544726, -902, QStringLiteral("Error reading data from the connection.")},
                  QStringLiteral("TDM.x"), QStringLiteral("x"));
    EXPECT_EQ(fatalReports, 1) << "no report reaches a listener after the owner has gone";
    ResetDbErrorStateForTests();
}

} // namespace
} // namespace rendo
