#pragma once

#include "platform/NamedMutex.h"

namespace rendo {

// The single-instance guard of start-up: the program never runs beside the accounting
// product, its tool program or another copy of itself. Holds this program's flag for its
// lifetime.
//
// A flag that cannot be taken at all (a run folder of another user or open to others, a link
// or a FIFO where the lock file belongs, no room for the database engine's lock tables) is not
// another copy running: it is refused with a message that names the folder or file, the reason
// and what to do, and the program must end as for a copy running.
class StartupGuard
{
public:
    // Checks the three flags in order and takes this program's, then readies the database
    // engine's lock folder; on a refusal the message has been shown and the program must end.
    bool acquire();

private:
    // Readies the engine's lock folder (FbEnvironment::initialize); false with the message shown.
    bool lockFolderReady();

    NamedMutex m_own;
};

} // namespace rendo
