#pragma once

#include "TWorkingPaperHeader.h"
#include "export/ExportStopped.h"

#include <QString>
#include <functional>

// The interface of the working paper module (librendo_report.so), the part of the exporter that
// needs Qt's painting: the exporter loads it only for --report, so that every other run starts
// without Qt's GUI libraries and their fonts and graphics stacks. The module is built from the same
// tree as the program that loads it; a module of another version is not used. C names, so that the
// loader resolves them without knowing the module's C++ names.

namespace rendo {
class ScheduleReview;
}

// Raised when a function below changes.
#define RENDO_REPORT_API_VERSION 1

#define RENDO_REPORT_EXPORT __attribute__((visibility("default")))

extern "C" {

RENDO_REPORT_EXPORT int rendo_report_api_version(void);
// Makes the GUI application object the painting needs, on the offscreen platform; the program's
// first argument names it. Called once, before the work it serves, and ended by rendo_report_end.
RENDO_REPORT_EXPORT void* rendo_report_start(void);
RENDO_REPORT_EXPORT void rendo_report_end(void* application);
// WriteWorkingPaper (WorkingPaper.h) with the same arguments and result.
RENDO_REPORT_EXPORT bool rendo_report_write(const rendo::ScheduleReview* review,
                                            const rendo::TWorkingPaperHeader* header, const QString* path,
                                            QString* errorText,
                                            const std::function<void(int done, int total)>* progress,
                                            const rendo::ExportStopCheck* stop);
}
