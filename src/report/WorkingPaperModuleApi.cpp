/*
 * Wraps the working paper's writer and the application object it needs in C functions, passing the
 * object to the loader as an untyped pointer.
 */
#include "WorkingPaperModuleApi.h"

#include "WorkingPaper.h"

#include <QGuiApplication>

extern "C" {

int rendo_report_api_version(void)
{
    return RENDO_REPORT_API_VERSION;
}

void* rendo_report_start(void)
{
    // The exporter has no windows: the offscreen platform gives the fonts without a display.
    static int argc = 3;
    // QGuiApplication keeps referring to argc and argv, so they are static and outlive this call.
    static char name[] = "mirabos-rendo-export";
    static char platformOption[] = "-platform";
    static char platform[] = "offscreen";
    static char* argv[] = {name, platformOption, platform, nullptr};
    return new QGuiApplication(argc, argv);
}

void rendo_report_end(void* application)
{
    delete static_cast<QGuiApplication*>(application);
}

bool rendo_report_write(const rendo::ScheduleReview* review, const rendo::TWorkingPaperHeader* header,
                        const QString* path, QString* errorText,
                        const std::function<void(int done, int total)>* progress, const rendo::ExportStopCheck* stop)
{
    // Every pointer is dereferenced, so none may be null; an empty function object means no
    // progress or stop.
    return rendo::WriteWorkingPaper(*review, *header, *path, *errorText, *progress, *stop);
}
}
