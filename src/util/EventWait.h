#pragma once

namespace rendo {

// Waits n milliseconds while the event loop keeps running (1 ms steps); returns 1.
int WaitMs(int n);

} // namespace rendo
