#pragma once

#include <cstdint>
#include <string>

namespace rendo {

// The values of the log-on session that the data layer's objects work under: taken once when the
// object is made, so that its operations read them from the object and not from the process-wide
// settings behind its back.
struct TDataSession
{
    std::int32_t GroupId = 10000;
    std::int32_t OperatorCode = 0;
    // CP932, as in OPERATOR.OPNAME.
    std::string OperatorName;
    int ConnectionMode = 0;
    std::string DatabaseHost;

    // The session of this process now (Shared()).
    static TDataSession Current();
};

} // namespace rendo
