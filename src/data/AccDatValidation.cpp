#include "AccDatValidation.h"

#include "FbError.h"
#include "FbServiceManager.h"
#include "SharedSettings.h"
#include "TDM.h"
#include "util/ShiftJisText.h"

namespace rendo {
namespace {

constexpr long long kBadParameters = 335544325;
constexpr long long kIoError = 335544344;

} // namespace

bool ValidateAccDat(TDM& dm, ServiceProtocol protocol, const std::string& host, const std::string& file)
{
    const bool wasConnected = dm.IBDatabaseDAT.isConnected();
    const std::string ownName = dm.IBDatabaseDAT.databaseName();
    try {
        if (wasConnected) {
            dm.IBDatabaseDAT.detach();
        }
        FbServiceManager service;
        service.attach(protocol == ServiceProtocol::Tcp ? host : std::string(), Shared().DatabaseUser,
                       Shared().DatabasePassword);
        bool sound = true;
        for (const std::string& line : service.validate(file, false)) {
            if (!TrimBlanks(line).empty()) {
                sound = false;
                break;
            }
        }
        service.detach();
        if (wasConnected) {
            FbConnectOptions options;
            options.user = Shared().DatabaseUser;
            options.password = Shared().DatabasePassword;
            dm.IBDatabaseDAT.attach(ownName, options);
        }
        return sound;
    } catch (const EFirebirdError& error) {
        return error.errorCode() == kBadParameters || error.errorCode() == kIoError;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace rendo
