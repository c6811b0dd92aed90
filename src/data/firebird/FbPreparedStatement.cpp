#include "FbPreparedStatement.h"

#include "FbStatus.h"

#include <ibase.h>

namespace rendo {

namespace {

char upperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upperAscii(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        c = upperAscii(c);
    }
    return result;
}

std::vector<FbPreparedStatement::Column> readColumns(Firebird::ThrowStatusWrapper* status,
                                                     Firebird::IMessageMetadata* metadata)
{
    std::vector<FbPreparedStatement::Column> columns(metadata->getCount(status));
    for (unsigned i = 0; i < columns.size(); ++i) {
        FbPreparedStatement::Column& c = columns[i];
        c.name = metadata->getAlias(status, i);
        if (c.name.empty()) {
            c.name = metadata->getField(status, i);
        }
        c.key = upperAscii(c.name);
        c.type = metadata->getType(status, i);
        c.subType = metadata->getSubType(status, i);
        c.scale = metadata->getScale(status, i);
        c.length = metadata->getLength(status, i);
        c.charset = metadata->getCharSet(status, i);
        c.offset = metadata->getOffset(status, i);
        c.nullOffset = metadata->getNullOffset(status, i);
        c.first = static_cast<int>(i);
        for (unsigned j = 0; j < i; ++j) {
            if (columns[j].key == c.key) {
                c.first = static_cast<int>(j);
                break;
            }
        }
    }
    return columns;
}

} // namespace

FbPreparedStatement::FbPreparedStatement() noexcept = default;

FbPreparedStatement::~FbPreparedStatement()
{
    free();
}

FbPreparedStatement::FbPreparedStatement(FbPreparedStatement&& other) noexcept = default;

FbPreparedStatement& FbPreparedStatement::operator=(FbPreparedStatement&& other) noexcept
{
    if (this != &other) {
        free();
        sql = std::move(other.sql);
        statement = std::move(other.statement);
        inputMetadata = std::move(other.inputMetadata);
        outputMetadata = std::move(other.outputMetadata);
        inputs = std::move(other.inputs);
        columns = std::move(other.columns);
        hasCursor = other.hasCursor;
        statementType = other.statementType;
        messageLength = other.messageLength;
        other.free();
    }
    return *this;
}

FbPreparedStatement FbPreparedStatement::prepare(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction,
                                                 const std::string& sql)
{
    FbPreparedStatement prepared;
    FbStatus::call([&](Firebird::ThrowStatusWrapper* status) {
        prepared.statement.reset(attachment->prepare(status, transaction, static_cast<unsigned>(sql.size()),
                                                     sql.c_str(), 3, Firebird::IStatement::PREPARE_PREFETCH_METADATA));
        prepared.inputMetadata.reset(prepared.statement->getInputMetadata(status));
        prepared.outputMetadata.reset(prepared.statement->getOutputMetadata(status));
        prepared.inputs = readColumns(status, prepared.inputMetadata.get());
        prepared.columns = readColumns(status, prepared.outputMetadata.get());
        prepared.hasCursor = (prepared.statement->getFlags(status) & Firebird::IStatement::FLAG_HAS_CURSOR) != 0;
        prepared.statementType = prepared.statement->getType(status);
        prepared.messageLength = prepared.outputMetadata->getMessageLength(status);
    });
    prepared.sql = sql;
    return prepared;
}

void FbPreparedStatement::free() noexcept
{
    inputMetadata.reset();
    outputMetadata.reset();
    FbStatus::endQuietly(statement,
                         [](Firebird::CheckStatusWrapper* status, Firebird::IStatement* s) { s->free(status); });
    sql.clear();
    inputs.clear();
    columns.clear();
    hasCursor = false;
    statementType = 0;
    messageLength = 0;
}

bool FbPreparedStatement::isDdl() const noexcept
{
    return statementType == isc_info_sql_stmt_ddl;
}

int FbPreparedStatement::findColumn(std::string_view name, std::size_t from) const noexcept
{
    const std::size_t count = columns.size();
    for (std::size_t n = 0; n < count; ++n) {
        const std::size_t i = (from + n) % count;
        const std::string& key = columns[i].key;
        if (key.size() != name.size()) {
            continue;
        }
        std::size_t at = 0;
        while (at < key.size() && upperAscii(name[at]) == key[at]) {
            ++at;
        }
        if (at == key.size()) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace rendo
