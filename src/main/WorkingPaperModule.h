#pragma once

#include "export/ExportStopped.h"
#include "report/WorkingPaperModuleApi.h"

#include <QLibrary>
#include <QString>
#include <functional>
#include <string>

namespace rendo {

class ScheduleReview;
struct TWorkingPaperHeader;

// The exporter's working paper module (modules/librendo_report.so in the programs' folder), loaded
// for --report only. Start loads it and makes the GUI application object the paper's fonts need;
// the object goes with this one. A module that is missing, cannot be loaded or is of another
// version fails Start with the reason: nothing is written then.
class WorkingPaperModule
{
public:
    static constexpr const char* kFolder = "modules";
    static constexpr const char* kFileName = "librendo_report.so";

    // The module of a program file.
    static QString FileFor(const std::string& program);

    explicit WorkingPaperModule(QString path);
    ~WorkingPaperModule();
    WorkingPaperModule(const WorkingPaperModule&) = delete;
    WorkingPaperModule& operator=(const WorkingPaperModule&) = delete;

    // false with a Japanese errorText naming the module when it is not usable.
    bool Start(QString& errorText);
    // WriteWorkingPaper through the module; only after a successful Start.
    bool Write(const ScheduleReview& review, const TWorkingPaperHeader& header, const QString& path, QString& errorText,
               const std::function<void(int done, int total)>& progress, const ExportStopCheck& stop);

private:
    QLibrary m_library;
    decltype(&rendo_report_end) m_end = nullptr;
    decltype(&rendo_report_write) m_write = nullptr;
    void* m_application = nullptr;
};

} // namespace rendo
