#pragma once

namespace rendo {

// How a run of either program ended: the process exit status, and for the wizard also the code
// it hands back to a calling program.
struct TEndCode
{
    enum : int
    {
        // The intermediate file was written.
        Written = 0,
        // Cancelled by the user, or no depreciable asset (no file).
        Cancelled = 1,
        // A failure or a refusal (no file; an earlier file is left as it was).
        Failed = 2
    };
};

} // namespace rendo
