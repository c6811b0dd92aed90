#pragma once

#include "FbHandle.h"

#include <string>
#include <string_view>
#include <vector>

namespace Firebird {
class IAttachment;
class IMessageMetadata;
class IStatement;
class ITransaction;
} // namespace Firebird

namespace rendo {

// What preparing one SQL text on an attachment gives: the engine's statement and the
// descriptions of its parameters and columns. Destroying it frees the engine's statement
// (quietly: on a lost attachment it only lets go of it). An empty one holds nothing. Moves,
// never copies.
class FbPreparedStatement
{
public:
    struct Column
    {
        std::string name;
        std::string key; // the name upper-cased, for look-ups by name
        unsigned type = 0;
        int scale = 0;
        int subType = 0;
        unsigned length = 0;
        unsigned charset = 0;
        unsigned offset = 0;
        unsigned nullOffset = 0;
        int first = 0; // the first column of the same key (itself unless two share a name)
    };

    FbPreparedStatement() noexcept;
    ~FbPreparedStatement();
    FbPreparedStatement(FbPreparedStatement&& other) noexcept;
    FbPreparedStatement& operator=(FbPreparedStatement&& other) noexcept;
    FbPreparedStatement(const FbPreparedStatement&) = delete;
    FbPreparedStatement& operator=(const FbPreparedStatement&) = delete;

    // Prepares the text (positional parameters only) in the transaction, SQL dialect 3. A
    // failure throws EFirebirdError and prepares nothing.
    static FbPreparedStatement prepare(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction,
                                       const std::string& sql);

    explicit operator bool() const noexcept { return static_cast<bool>(statement); }
    // Frees the engine's statement now; empty afterwards.
    void free() noexcept;
    bool isDdl() const noexcept;
    // The index of a column of that name (ASCII case-insensitive), looked for from column `from`
    // on and then from the start; -1 when none. Its `first` is the one a look-up by name means.
    int findColumn(std::string_view name, std::size_t from = 0) const noexcept;

    std::string sql;
    FbHandle<Firebird::IStatement> statement;
    FbHandle<Firebird::IMessageMetadata> inputMetadata;
    FbHandle<Firebird::IMessageMetadata> outputMetadata;
    std::vector<Column> inputs;
    std::vector<Column> columns;
    bool hasCursor = false;
    unsigned statementType = 0;
    unsigned messageLength = 0; // of a row
};

} // namespace rendo
