#include "FbServiceManager.h"

#include "FbStatus.h"

#include <functional>
#include <ibase.h>
#include <regex>
#include <utility>

namespace rendo {

namespace {

// A service answer is limited to 16-bit lengths.
constexpr std::size_t kMaxQueryBuffer = 65535;

using Builder = std::function<void(Firebird::ThrowStatusWrapper*, Firebird::IXpbBuilder*)>;

std::vector<unsigned char> buildBlock(unsigned kind, const Builder& fill)
{
    return FbStatus::call([&](Firebird::ThrowStatusWrapper* status) {
        const FbHandle<Firebird::IXpbBuilder> block(FbEnvironment::util()->getXpbBuilder(status, kind, nullptr, 0));
        fill(status, block.get());
        const unsigned char* buffer = block->getBuffer(status);
        return std::vector<unsigned char>(buffer, buffer + block->getBufferLength(status));
    });
}

unsigned readUnsigned(const unsigned char* p, int length)
{
    return static_cast<unsigned>(isc_portable_integer(p, static_cast<short>(length)));
}

} // namespace

FbServiceManager::FbServiceManager() = default;

FbServiceManager::~FbServiceManager()
{
    try {
        detach();
    } catch (...) {
    }
}

FbServiceManager::FbServiceManager(FbServiceManager&& other) noexcept = default;

FbServiceManager& FbServiceManager::operator=(FbServiceManager&& other) noexcept
{
    if (this != &other) {
        try {
            detach();
        } catch (...) {
        }
        m_service = std::move(other.m_service);
    }
    return *this;
}

void FbServiceManager::attach(const std::string& host, const std::string& user, const std::string& password)
{
    detach();
    const std::string name = host.empty() ? std::string("service_mgr") : host + ":service_mgr";
    const std::vector<unsigned char> spb = buildBlock(
        Firebird::IXpbBuilder::SPB_ATTACH, [&](Firebird::ThrowStatusWrapper* status, Firebird::IXpbBuilder* b) {
            b->insertString(status, isc_spb_user_name, user.c_str());
            b->insertString(status, isc_spb_password, password.c_str());
        });
    m_service = FbStatus::call([&](Firebird::ThrowStatusWrapper* status) {
        const FbHandle<Firebird::IProvider> provider(FbEnvironment::master()->getDispatcher());
        return FbHandle<Firebird::IService>(
            provider->attachServiceManager(status, name.c_str(), static_cast<unsigned>(spb.size()), spb.data()));
    });
}

void FbServiceManager::detach()
{
    if (!m_service) {
        return;
    }
    // Detached afterwards even when the client reports an error.
    FbStatus::end(m_service,
                  [](Firebird::ThrowStatusWrapper* status, Firebird::IService* service) { service->detach(status); });
}

Firebird::IService& FbServiceManager::service()
{
    if (!m_service) {
        throw EFirebirdError::clientError("the services manager is not attached");
    }
    return *m_service.get();
}

FbAttachedDatabases FbServiceManager::attachedDatabases()
{
    Firebird::IService& svc = service();
    const unsigned char items[] = {isc_info_svc_svr_db_info};
    std::vector<unsigned char> buffer(16384);
    for (;;) {
        FbStatus::call([&](Firebird::ThrowStatusWrapper* status) {
            svc.query(status, 0, nullptr, sizeof items, items, static_cast<unsigned>(buffer.size()), buffer.data());
        });
        FbAttachedDatabases result;
        bool truncated = false;
        const unsigned char* p = buffer.data();
        const unsigned char* end = p + buffer.size();
        while (p < end && *p != isc_info_end) {
            const unsigned char item = *p++;
            if (item == isc_info_truncated) {
                truncated = true;
                break;
            }
            if (item != isc_info_svc_svr_db_info) {
                throw EFirebirdError::clientError("unexpected item in the server's database information");
            }
            while (p < end && *p != isc_info_flag_end) {
                const unsigned char tag = *p++;
                if (tag == isc_spb_num_att && p + 4 <= end) {
                    result.attachmentCount = static_cast<int>(readUnsigned(p, 4));
                    p += 4;
                } else if (tag == isc_spb_num_db && p + 4 <= end) {
                    result.databaseCount = static_cast<int>(readUnsigned(p, 4));
                    p += 4;
                } else if (tag == isc_spb_dbname && p + 2 <= end) {
                    const unsigned length = readUnsigned(p, 2);
                    p += 2;
                    if (p + length > end) {
                        truncated = true;
                        break;
                    }
                    result.names.emplace_back(reinterpret_cast<const char*>(p), length);
                    p += length;
                } else {
                    throw EFirebirdError::clientError("unexpected item in the server's database information");
                }
            }
            if (truncated) {
                break;
            }
            ++p; // isc_info_flag_end
        }
        if (!truncated) {
            return result;
        }
        if (buffer.size() >= kMaxQueryBuffer) {
            throw EFirebirdError::clientError("the server's database information is too long");
        }
        buffer.resize(kMaxQueryBuffer);
    }
}

// Starts a service and collects its output lines until it ends; an error status from the
// service surfaces from the query and is thrown.
std::vector<std::string> FbServiceManager::run(const std::vector<unsigned char>& request)
{
    Firebird::IService& svc = service();
    FbStatus::call([&](Firebird::ThrowStatusWrapper* status) {
        svc.start(status, static_cast<unsigned>(request.size()), request.data());
    });
    std::vector<std::string> lines;
    const unsigned char items[] = {isc_info_svc_line};
    std::vector<unsigned char> buffer(kMaxQueryBuffer);
    for (;;) {
        FbStatus::call([&](Firebird::ThrowStatusWrapper* status) {
            svc.query(status, 0, nullptr, sizeof items, items, static_cast<unsigned>(buffer.size()), buffer.data());
        });
        bool more = false;
        bool gotLine = false;
        const unsigned char* p = buffer.data();
        const unsigned char* end = p + buffer.size();
        while (p < end && *p != isc_info_end) {
            const unsigned char item = *p++;
            if (item == isc_info_svc_line && p + 2 <= end) {
                const unsigned length = readUnsigned(p, 2);
                p += 2;
                if (p + length > end) {
                    break;
                }
                if (length > 0) {
                    lines.emplace_back(reinterpret_cast<const char*>(p), length);
                    more = true;
                    gotLine = true;
                }
                p += length;
            } else if (item == isc_info_data_not_ready || item == isc_info_svc_timeout) {
                more = true;
            } else if (item == isc_info_truncated) {
                // A truncated answer without a line would never make progress.
                if (!gotLine) {
                    throw EFirebirdError::clientError("the service's output does not fit the answer buffer");
                }
                more = true;
                break;
            } else {
                break;
            }
        }
        if (!more) {
            return lines;
        }
    }
}

std::vector<std::string> FbServiceManager::validate(const std::string& database, bool online)
{
    return run(buildBlock(
        Firebird::IXpbBuilder::SPB_START, [&](Firebird::ThrowStatusWrapper* status, Firebird::IXpbBuilder* b) {
            if (online) {
                b->insertTag(status, isc_action_svc_validate);
                b->insertString(status, isc_spb_dbname, database.c_str());
            } else {
                b->insertTag(status, isc_action_svc_repair);
                b->insertString(status, isc_spb_dbname, database.c_str());
                b->insertInt(status, isc_spb_options,
                             isc_spb_rpr_validate_db | isc_spb_rpr_full | isc_spb_rpr_ignore_checksum);
            }
        }));
}

std::vector<std::string> FbServiceManager::backup(const std::string& database, const std::string& backupFile)
{
    return run(buildBlock(Firebird::IXpbBuilder::SPB_START,
                          [&](Firebird::ThrowStatusWrapper* status, Firebird::IXpbBuilder* b) {
                              b->insertTag(status, isc_action_svc_backup);
                              b->insertString(status, isc_spb_dbname, database.c_str());
                              b->insertString(status, isc_spb_bkp_file, backupFile.c_str());
                          }));
}

std::vector<std::string> FbServiceManager::restore(const std::string& backupFile, const std::string& database,
                                                   bool replace)
{
    return run(buildBlock(Firebird::IXpbBuilder::SPB_START,
                          [&](Firebird::ThrowStatusWrapper* status, Firebird::IXpbBuilder* b) {
                              b->insertTag(status, isc_action_svc_restore);
                              b->insertString(status, isc_spb_bkp_file, backupFile.c_str());
                              b->insertString(status, isc_spb_dbname, database.c_str());
                              b->insertInt(status, isc_spb_options, replace ? isc_spb_res_replace : isc_spb_res_create);
                          }));
}

bool ValidationFoundDamage(const std::vector<std::string>& lines)
{
    // "Relation 128 (T) : 2 ERRORS found" and "hh:mm:ss.cc Error: Page 212 wrong type ...".
    // Warnings alone (such as pointer-page bits out of step) are not damage.
    static const std::regex counted(R"((\d+)\s+ERRORS\s+found)", std::regex::icase);
    static const std::regex errorLine(R"((^|\s)Error:)");
    for (const std::string& line : lines) {
        std::smatch match;
        if (std::regex_search(line, match, counted) && std::stoll(match[1].str()) > 0) {
            return true;
        }
        if (std::regex_search(line, errorLine)) {
            return true;
        }
    }
    return false;
}

} // namespace rendo
