#pragma once

// Running the programs as a user does, for the tests that start them as processes: the
// passwords of the sample installation, a file's bytes, and a run's status and output.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <fstream>
#include <iterator>
#include <string>

namespace rendo {

// As the demo builder makes them.
inline constexpr const char* kAdminPassword = "gyKj0F64"; // operator 10
inline constexpr const char* kClerkPassword = "4ZHOLTh8"; // operator 20
inline constexpr const char* kSlot5Password = "B9hp0gmF"; // the data password of slot 5

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct RunResult
{
    int exitCode = -1; // -1 when the program did not end on its own in time
    QString out;
    QString err;
};

// Waits for a started program and collects what it printed.
inline RunResult FinishRun(QProcess& process, int timeoutMs = 180000)
{
    RunResult result;
    if (process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit) {
        result.exitCode = process.exitCode();
    }
    result.out += QString::fromUtf8(process.readAllStandardOutput());
    result.err += QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Runs a program to its end with no input.
inline RunResult RunProgram(const char* program, const QStringList& arguments,
                            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                            const std::string& workingFolder = std::string())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!workingFolder.empty()) {
        process.setWorkingDirectory(QString::fromStdString(workingFolder));
    }
    process.start(QString::fromUtf8(program), arguments);
    process.closeWriteChannel();
    return FinishRun(process);
}

} // namespace rendo
