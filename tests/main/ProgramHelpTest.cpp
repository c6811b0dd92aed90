// What the programs and their manual pages say of a computer without MBRENDO_ROOT: the places
// of the standard layout, checked against the layout the programs use.

#include "ProgramRunSupport.h"
#include "platform/MachineLayout.h"
#include "shell/TAppInfoRec.h"

#include <QProcessEnvironment>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace rendo {
namespace {

// Runs the programs with --help and reads the manual pages, and looks in both texts for the paths
// that MachineLayout::systemWide() gives in the test process itself. ProductDataFolder supplies
// what the layout alone cannot: the data folder and the ini file's name, both taken from the
// product description of a given program. The help test looks for whole paths as they are on this
// machine. The manual test looks for fixed text, so places that depend on the user appear there as
// $HOME and $XDG_RUNTIME_DIR.
std::string ProgramBeside(const char* name)
{
    return (std::filesystem::path(RENDO_EXPORT_PROGRAM).parent_path() / name).string();
}

// The common data folder of the product, from the description beside the program.
std::string ProductDataFolder(const MachineLayout& layout, const std::string& program, std::string* appName)
{
    TAppInfoRec info;
    // A failed read is recorded but does not stop the test, so the paths built below from info may
    // then fail their own checks as well.
    EXPECT_EQ(ReadAppInfo(program, info), kAppInfoRead) << program;
    *appName = info.ZaimuAppName;
    return layout.commonAppData() + "/" + info.ZaimuHomeDir;
}

TEST(ProgramHelpTest, EveryProgramsHelpNamesTheRootVariableAndThePlacesWithoutIt)
{
    const MachineLayout layout = MachineLayout::systemWide();
    // The help tells the places without the variable, also while it is set.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The folder does not exist and is none of the expected places, so a help text that followed
    // the variable would show other paths and fail below.
    environment.insert(QStringLiteral("MBRENDO_ROOT"), QStringLiteral("/nonexistent/mbrendo-root"));
    for (const std::string& program :
         {std::string(RENDO_EXPORT_PROGRAM), ProgramBeside("mirabos-rendo"), std::string(RENDO_DEMO_PROGRAM)}) {
        SCOPED_TRACE(program);
        std::string appName;
        const std::string data = ProductDataFolder(layout, program, &appName);
        const RunResult run = RunProgram(program.c_str(), {QStringLiteral("--help")}, environment);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("MBRENDO_ROOT"))) << run.out.toStdString();
        for (const std::string& place : {layout.registryFile(), data, data + "/" + appName + ".ini", layout.documents(),
                                         layout.runFolder(), layout.userTemp()}) {
            // The leading ": " and the closing line break make the match a whole entry. Without
            // them the data folder would be found inside the ini file's path, which begins with
            // it.
            EXPECT_TRUE(run.out.contains(QStringLiteral(": ") + QString::fromStdString(place) + QChar('\n')))
                << place << "\n"
                << run.out.toStdString();
        }
    }
}

TEST(ProgramHelpTest, TheManualPagesGiveThePlacesOfTheStandardInstallation)
{
    const MachineLayout layout = MachineLayout::systemWide();
    std::string appName;
    const std::string data = ProductDataFolder(layout, RENDO_EXPORT_PROGRAM, &appName);
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    // This ties the layout to the literal "$HOME/Documents" expected in the pages below. With HOME
    // unset, home is empty and the layout must give "/Documents".
    ASSERT_EQ(layout.documents(), home + "/Documents");
    struct Page
    {
        const char* name;
        std::vector<std::string> places;
    };
    const std::vector<std::string> programPlaces = {layout.registryFile(),      data + "/" + appName + ".ini",
                                                    data + "/ini/security.ini", data + "/log/ErrFbAccess.log",
                                                    "$HOME/Documents",          "$XDG_RUNTIME_DIR/mirabos-rendo"};
    const std::vector<Page> pages = {
        {"mirabos-rendo.1", programPlaces},
        {"mirabos-rendo-export.1", programPlaces},
        {"mirabos-rendo-demo.1", {layout.registryFile(), data + "/" + appName + ".ini"}},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        const std::string text = ReadBytes(std::string(RENDO_MAN_DIR) + "/" + page.name);
        // An empty text would pass the two checks for absent strings below, so the test stops here
        // instead.
        ASSERT_FALSE(text.empty());
        for (const std::string& place : page.places) {
            EXPECT_NE(text.find(place), std::string::npos) << place;
        }
        // No name left to be looked up in the product description instead.
        EXPECT_EQ(text.find(" HomeDir /"), std::string::npos);
        EXPECT_EQ(text.find("@RENDO_"), std::string::npos);
    }
    // The run folder without XDG_RUNTIME_DIR, which the two program pages write with UID in italics.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // The value is copied before unsetenv, which may invalidate the pointer from getenv.
    // Afterwards runtime only tells whether the variable was set, so one that was set but empty is
    // restored as empty and an unset one stays unset.
    const std::string savedRuntime = runtime ? runtime : "";
    ::unsetenv("XDG_RUNTIME_DIR");
    const std::string fallback = MachineLayout::systemWide().runFolder();
    if (runtime) {
        ::setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    }
    const std::string uid = std::to_string(::getuid());
    // The cut below removes as many characters as the user id has digits, four for uid 1000, so
    // the folder must really end in that id.
    ASSERT_EQ(fallback.substr(fallback.size() - uid.size()), uid);
    // The manual macro joins its arguments without the blank between them, so the page shows the
    // folder with UID directly in place of the number.
    const std::string written = ".IR " + fallback.substr(0, fallback.size() - uid.size()) + " UID";
    for (const char* page : {"mirabos-rendo.1", "mirabos-rendo-export.1"}) {
        EXPECT_NE(ReadBytes(std::string(RENDO_MAN_DIR) + "/" + page).find(written), std::string::npos) << page;
    }
}

} // namespace
} // namespace rendo
