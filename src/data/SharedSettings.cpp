#include "SharedSettings.h"

namespace rendo {

TSharedSettings& Shared()
{
    static TSharedSettings settings;
    return settings;
}

} // namespace rendo
