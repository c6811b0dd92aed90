#pragma once

#include "platform/NamedMutex.h"

namespace rendo {

// The single-instance guard of start-up: the program never runs beside the accounting
// product, its tool program or another copy of itself. Holds this program's flag for its
// lifetime.
class StartupGuard
{
public:
    // Checks the three flags in order and takes this program's; on a refusal the message
    // has been shown and the program must end.
    bool acquire();

private:
    NamedMutex m_own;
};

} // namespace rendo
