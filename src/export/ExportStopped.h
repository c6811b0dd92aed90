#pragma once

#include <functional>
#include <stdexcept>

namespace rendo {

// Asked between the rows of an export, as they are read and as they are written; true stops
// the export (a terminating signal, say). Empty: the export runs to its end.
using ExportStopCheck = std::function<bool()>;

// Raised when the stop check asked an export to stop. The export shows no message of its own
// and saves nothing: an earlier file stays as it was; the caller says why it stopped.
class ExportStopped : public std::runtime_error
{
public:
    ExportStopped();

    // Raises ExportStopped when the check is set and answers true.
    static void ThrowIfRequested(const ExportStopCheck& check);
};

} // namespace rendo
