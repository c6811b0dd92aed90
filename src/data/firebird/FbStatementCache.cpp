#include "FbStatementCache.h"

#include <algorithm>

namespace rendo {

FbStatementCache::~FbStatementCache()
{
    clear();
}

FbPreparedStatement FbStatementCache::take(const std::string& sql) noexcept
{
    // The most recent first: a text run again soon is usually the one just let go of.
    const auto found = std::find_if(m_idle.rbegin(), m_idle.rend(),
                                    [&](const FbPreparedStatement& prepared) { return prepared.sql == sql; });
    if (found == m_idle.rend()) {
        return {};
    }
    FbPreparedStatement taken = std::move(*found);
    m_idle.erase(std::next(found).base());
    return taken;
}

void FbStatementCache::keep(FbPreparedStatement&& prepared) noexcept
{
    if (!prepared || m_capacity == 0) {
        prepared.free();
        return;
    }
    if (m_idle.size() >= m_capacity) {
        m_idle.erase(m_idle.begin());
    }
    try {
        m_idle.push_back(std::move(prepared));
    } catch (...) {
        prepared.free(); // no room: freed as it would be without a cache
    }
}

void FbStatementCache::clear() noexcept
{
    m_idle.clear();
}

} // namespace rendo
