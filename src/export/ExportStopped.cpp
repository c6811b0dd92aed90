/*
 * Turns a true answer of the stop check into an exception that unwinds the export.
 */
#include "export/ExportStopped.h"

namespace rendo {

ExportStopped::ExportStopped() : std::runtime_error("the export was asked to stop") {}

void ExportStopped::ThrowIfRequested(const ExportStopCheck& check)
{
    // Calling an empty std::function would throw, so it is tested first.
    if (check && check()) {
        throw ExportStopped();
    }
}

} // namespace rendo
