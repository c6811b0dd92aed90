#include "FbAttachment.h"

#include "FbStatement.h"
#include "FbStatus.h"
#include "FbTransaction.h"

#include <algorithm>
#include <cctype>
#include <ibase.h>

namespace rendo {

namespace {

bool hasPrefix(const std::string& text, const char* prefix)
{
    const std::string p(prefix);
    return text.size() >= p.size() && std::equal(p.begin(), p.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

// The parameter block of an attachment: the three connection items first, in the order the
// callers rely on, then the provider, the dialect and the items of a new database.
std::vector<unsigned char> buildDpb(const std::string& name, const FbConnectOptions& options, bool creating,
                                    int pageSize, bool forcedWrites)
{
    return FbStatus::call([&](Firebird::ThrowStatusWrapper* status) {
        const FbHandle<Firebird::IXpbBuilder> dpb(
            FbEnvironment::util()->getXpbBuilder(status, Firebird::IXpbBuilder::DPB, nullptr, 0));
        if (!options.user.empty()) {
            dpb->insertString(status, isc_dpb_user_name, options.user.c_str());
        }
        if (!options.password.empty()) {
            dpb->insertString(status, isc_dpb_password, options.password.c_str());
        }
        if (!options.charset.empty()) {
            dpb->insertString(status, isc_dpb_lc_ctype, options.charset.c_str());
        }
        const bool remote = FbAttachment::isRemoteName(name);
        std::string config = remote ? "Providers=Remote" : "Providers=Engine12";
        if (!remote && options.cachePages > 0) {
            // A per-database setting of the engine's, given for this opening only: nothing is
            // written into the database.
            config += "\nDefaultDbCachePages=" + std::to_string(options.cachePages);
        }
        dpb->insertString(status, isc_dpb_config, config.c_str());
        dpb->insertInt(status, isc_dpb_sql_dialect, 3);
        if (creating) {
            dpb->insertInt(status, isc_dpb_page_size, pageSize);
            dpb->insertInt(status, isc_dpb_force_write, forcedWrites ? 1 : 0);
            if (!options.charset.empty()) {
                dpb->insertString(status, isc_dpb_set_db_charset, options.charset.c_str());
            }
        }
        const unsigned char* buffer = dpb->getBuffer(status);
        return std::vector<unsigned char>(buffer, buffer + dpb->getBufferLength(status));
    });
}

} // namespace

FbAttachment::FbAttachment() : m_core(std::make_unique<Core>()) {}

FbAttachment::~FbAttachment() = default;

FbAttachment::FbAttachment(FbAttachment&& other) noexcept = default;

FbAttachment& FbAttachment::operator=(FbAttachment&& other) noexcept = default;

bool FbAttachment::isRemoteName(const std::string& name)
{
    for (const char* protocol : {"inet://", "inet4://", "inet6://", "wnet://", "xnet://"}) {
        if (hasPrefix(name, protocol)) {
            return true;
        }
    }
    if (!name.empty() && name.front() == '[') {
        return true; // "[ipv6]:path"
    }
    const auto colon = name.find(':');
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    const std::string prefix = name.substr(0, colon);
    if (prefix.front() == '/' || prefix.front() == '.' || prefix.find('\\') != std::string::npos) {
        return false;
    }
    if (prefix.size() == 1 && std::isalpha(static_cast<unsigned char>(prefix.front()))) {
        return false; // a drive letter
    }
    const auto slash = prefix.find('/');
    if (slash == std::string::npos) {
        return true;
    }
    // "host/port": one slash with something on both sides.
    return slash > 0 && slash + 1 < prefix.size() && prefix.find('/', slash + 1) == std::string::npos;
}

void FbAttachment::attach(const std::string& name, const FbConnectOptions& options)
{
    if (!m_core) {
        m_core = std::make_unique<Core>();
    }
    m_core->detach();
    const std::vector<unsigned char> dpb = buildDpb(name, options, false, 0, true);
    m_core->name = name;
    m_core->handle = FbStatus::call([&](Firebird::ThrowStatusWrapper* status) {
        const FbHandle<Firebird::IProvider> provider(FbEnvironment::master()->getDispatcher());
        return FbHandle<Firebird::IAttachment>(
            provider->attachDatabase(status, name.c_str(), static_cast<unsigned>(dpb.size()), dpb.data()));
    });
    ++m_core->generation;
}

void FbAttachment::create(const std::string& name, const FbConnectOptions& options, int pageSize, bool forcedWrites)
{
    if (!m_core) {
        m_core = std::make_unique<Core>();
    }
    m_core->detach();
    const std::vector<unsigned char> dpb = buildDpb(name, options, true, pageSize, forcedWrites);
    m_core->name = name;
    m_core->handle = FbStatus::call([&](Firebird::ThrowStatusWrapper* status) {
        const FbHandle<Firebird::IProvider> provider(FbEnvironment::master()->getDispatcher());
        return FbHandle<Firebird::IAttachment>(
            provider->createDatabase(status, name.c_str(), static_cast<unsigned>(dpb.size()), dpb.data()));
    });
    ++m_core->generation;
}

void FbAttachment::detach()
{
    if (m_core) {
        m_core->detach();
    }
}

void FbAttachment::drop()
{
    if (!isConnected()) {
        throw EFirebirdError::clientError("cannot drop a database that is not attached");
    }
    m_core->releaseDependents();
    FbStatus::call([&](Firebird::ThrowStatusWrapper* status) { m_core->handle->dropDatabase(status); });
    m_core->handle.forget(); // dropDatabase released it
}

bool FbAttachment::isConnected() const
{
    return m_core && m_core->handle;
}

const std::string& FbAttachment::databaseName() const
{
    static const std::string empty;
    return m_core ? m_core->name : empty;
}

FbAttachment::Core& FbAttachment::core()
{
    if (!m_core) {
        m_core = std::make_unique<Core>();
    }
    return *m_core;
}

FbAttachment::Core::~Core()
{
    detachQuietly();
    statementCache.clear();
    for (FbStatement* statement : std::vector<FbStatement*>(statements)) {
        statement->attachmentGone();
    }
    for (FbTransaction* transaction : std::vector<FbTransaction*>(transactions)) {
        transaction->attachmentGone();
    }
}

void FbAttachment::Core::releaseDependents() noexcept
{
    for (FbStatement* statement : statements) {
        statement->releaseHandles();
    }
    statementCache.clear();
    for (FbTransaction* transaction : transactions) {
        transaction->endQuietly();
    }
}

void FbAttachment::Core::detach()
{
    if (!handle) {
        return;
    }
    releaseDependents();
    // Detached afterwards even when the client reports an error.
    FbStatus::end(handle, [](Firebird::ThrowStatusWrapper* status, Firebird::IAttachment* attachment) {
        attachment->detach(status);
    });
}

void FbAttachment::Core::detachQuietly() noexcept
{
    try {
        detach();
    } catch (...) {
    }
}

} // namespace rendo
