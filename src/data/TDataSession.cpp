#include "TDataSession.h"

#include "SharedSettings.h"

namespace rendo {

TDataSession TDataSession::Current()
{
    const TSharedSettings& shared = Shared();
    return {shared.GroupId, shared.OperatorCode, shared.OperatorName, shared.ConnectionMode, shared.DatabaseHost};
}

} // namespace rendo
