#pragma once

#include "FbPreparedStatement.h"

#include <cstddef>
#include <string>
#include <vector>

namespace rendo {

// The prepared statements of one attachment that no statement object holds at the moment,
// by SQL text, so that a statement made again for a text prepared before (a registry read, a
// look-up run once per call) takes the engine's statement instead of preparing it again.
// Each entry is lent to one statement object at a time: two objects with the same text hold
// two engine statements. At most `capacity` idle entries stay; the one idle longest is freed
// first. The attachment empties the cache before it ends and before a data definition statement
// runs, so that an idle statement never holds on to a table that is being changed.
//
// Not thread-safe: used under the attachment's rule of one database call at a time.
class FbStatementCache
{
public:
    static constexpr std::size_t kDefaultCapacity = 64;

    explicit FbStatementCache(std::size_t capacity = kDefaultCapacity) noexcept : m_capacity(capacity) {}
    ~FbStatementCache();
    FbStatementCache(const FbStatementCache&) = delete;
    FbStatementCache& operator=(const FbStatementCache&) = delete;

    // The idle statement prepared for the text, taken out of the cache; empty when there is none.
    FbPreparedStatement take(const std::string& sql) noexcept;
    // Keeps a statement that its object let go of (an empty one is ignored).
    void keep(FbPreparedStatement&& prepared) noexcept;
    // Frees every idle statement.
    void clear() noexcept;
    std::size_t size() const noexcept { return m_idle.size(); }

private:
    std::size_t m_capacity;
    std::vector<FbPreparedStatement> m_idle; // longest idle first
};

} // namespace rendo
