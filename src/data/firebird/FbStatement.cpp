#include "FbStatement.h"

#include "FbConvert.h"
#include "FbStatus.h"
#include "FbTransaction.h"
#include "SqlParameters.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ibase.h>
#include <map>
#include <mutex>
#include <vector>

namespace rendo {

namespace {

// With RENDO_STATEMENT_STATS=1 the process counts the statements it prepares, per SQL text, and
// prints the figures to standard error when it ends: a measuring aid, silent otherwise.
class PrepareStatistics
{
public:
    static PrepareStatistics& instance()
    {
        static PrepareStatistics statistics;
        return statistics;
    }
    void count(const std::string& sql)
    {
        if (!m_enabled) {
            return;
        }
        const std::lock_guard lock(m_mutex);
        ++m_bySql[sql];
    }
    ~PrepareStatistics()
    {
        if (!m_enabled) {
            return;
        }
        std::vector<std::pair<unsigned, std::string>> repeated;
        unsigned total = 0;
        for (const auto& [sql, times] : m_bySql) {
            total += times;
            repeated.emplace_back(times, sql);
        }
        std::sort(repeated.rbegin(), repeated.rend());
        std::fprintf(stderr, "statements prepared: %u, distinct texts: %zu\n", total, m_bySql.size());
        for (std::size_t i = 0; i < repeated.size() && i < 8 && repeated[i].first > 1; ++i) {
            std::fprintf(stderr, "%6u  %.100s\n", repeated[i].first, repeated[i].second.c_str());
        }
    }

private:
    PrepareStatistics()
    {
        const char* value = std::getenv("RENDO_STATEMENT_STATS");
        m_enabled = value && std::strcmp(value, "1") == 0;
    }
    bool m_enabled = false;
    std::mutex m_mutex;
    std::map<std::string, unsigned> m_bySql;
};

constexpr unsigned kMaxVaryingLength = 32765;
constexpr unsigned kBlobChunk = 32768;

using FbConvert::ReadAs;
using FbConvert::WriteAs;

std::string upperAscii(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return result;
}

bool isTextType(unsigned type)
{
    return type == SQL_TEXT || type == SQL_VARYING;
}

// A blob's bytes are not in the row: the statement reads them, and they convert as text.
bool holdsBlob(const FbColumnValue& value)
{
    return !value.isNull && value.type == SQL_BLOB;
}

bool isBlank(std::string_view text)
{
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

} // namespace

// ---- construction and SQL --------------------------------------------------------------

FbStatement::FbStatement(FbAttachment& attachment) : m_core(&attachment.core())
{
    m_core->statements.push_back(this);
}

FbStatement::FbStatement(FbAttachment& attachment, FbTransaction& transaction) : FbStatement(attachment)
{
    setTransaction(transaction);
}

FbStatement::~FbStatement()
{
    unprepare();
    if (m_core) {
        std::erase(m_core->statements, this);
    }
}

void FbStatement::setTransaction(FbTransaction& transaction)
{
    if (transaction.attachmentCore() != m_core) {
        throw EFirebirdError::clientError("the transaction belongs to another attachment");
    }
    if (m_transaction != &transaction) {
        close();
        m_transaction = &transaction;
    }
}

void FbStatement::clearSql()
{
    m_sql.clear();
    sqlChanged();
}

void FbStatement::addSql(const std::string& line)
{
    if (!m_sql.empty()) {
        m_sql += '\n';
    }
    m_sql += line;
    sqlChanged();
}

void FbStatement::setSql(const std::string& text)
{
    m_sql = text;
    sqlChanged();
}

void FbStatement::setParamCheck(bool on)
{
    if (m_paramCheck != on) {
        m_paramCheck = on;
        sqlChanged();
    }
}

// Forgets the parameter values and reads the new names. The prepared statement stays until
// the next run, which reuses it when the text has come back to the same.
void FbStatement::sqlChanged()
{
    close();
    m_preparedIsCurrent = false;
    m_paramNames.clear();
    m_paramPositions.clear();
    m_values.clear();
    if (!m_paramCheck) {
        m_positionalSql = m_sql;
        m_preparedIsCurrent = m_prepared && m_prepared.sql == m_positionalSql;
        return;
    }
    PositionalSql positional = ToPositionalSql(m_sql);
    m_positionalSql = std::move(positional.sql);
    for (const std::string& name : positional.names) {
        const auto found = std::find(m_paramNames.begin(), m_paramNames.end(), name);
        m_paramPositions.push_back(static_cast<std::size_t>(found - m_paramNames.begin()));
        if (found == m_paramNames.end()) {
            m_paramNames.push_back(name);
        }
    }
    m_values.resize(m_paramNames.size());
    m_preparedIsCurrent = m_prepared && m_prepared.sql == m_positionalSql;
}

// ---- parameters --------------------------------------------------------------------------

FbStatement::Parameter FbStatement::param(std::string_view name)
{
    const std::string key = upperAscii(name);
    const auto found = std::find(m_paramNames.begin(), m_paramNames.end(), key);
    if (found == m_paramNames.end()) {
        throw EFirebirdError::clientError("parameter " + std::string(name) + " not found");
    }
    return Parameter(*this, static_cast<std::size_t>(found - m_paramNames.begin()));
}

bool FbStatement::paramExists(std::string_view name) const
{
    return std::find(m_paramNames.begin(), m_paramNames.end(), upperAscii(name)) != m_paramNames.end();
}

FbStatement::Value& FbStatement::Parameter::value() const
{
    return m_statement->m_values.at(m_index);
}

void FbStatement::Parameter::setText(const std::string& text)
{
    value() = Value{Value::Kind::Text, text, 0, 0};
}

void FbStatement::Parameter::setInteger(std::int64_t integer)
{
    value() = Value{Value::Kind::Integer, {}, integer, 0};
}

void FbStatement::Parameter::setDouble(double real)
{
    value() = Value{Value::Kind::Double, {}, 0, real};
}

void FbStatement::Parameter::setCurrency(Currency amount)
{
    value() = Value{Value::Kind::Currency, {}, amount, 0};
}

void FbStatement::Parameter::setDate(TDateTime date)
{
    FbConvert::ToTimestamp(date); // refuses a value that is not a date now rather than at execution
    value() = Value{Value::Kind::Date, {}, 0, date};
}

void FbStatement::Parameter::setBlob(const std::string& bytes)
{
    value() = Value{Value::Kind::Blob, bytes, 0, 0};
}

void FbStatement::Parameter::setNull()
{
    value() = Value{};
}

bool FbStatement::Parameter::isNull() const
{
    return value().kind == Value::Kind::Null;
}

const std::string& FbStatement::Parameter::name() const
{
    return m_statement->m_paramNames.at(m_index);
}

// ---- preparing ------------------------------------------------------------------------------

FbAttachment::Core& FbStatement::attachment() const
{
    if (!m_core) {
        throw EFirebirdError::clientError("the statement's attachment no longer exists");
    }
    if (!m_core->handle) {
        throw EFirebirdError::clientError("the database is not attached");
    }
    return *m_core;
}

FbTransaction& FbStatement::activeTransaction() const
{
    if (!m_transaction) {
        throw EFirebirdError::clientError("the statement has no transaction");
    }
    if (!m_transaction->inTransaction()) {
        throw EFirebirdError::clientError("the transaction is not active");
    }
    return *m_transaction;
}

void FbStatement::prepare()
{
    ensurePrepared();
}

bool FbStatement::isDdl()
{
    ensurePrepared();
    return m_prepared.isDdl();
}

bool FbStatement::preparedNow() const noexcept
{
    return m_preparedIsCurrent && m_prepared && m_core && m_core->handle && m_preparedGeneration == m_core->generation;
}

void FbStatement::ensurePrepared()
{
    if (preparedNow()) {
        return; // every field access comes here: no call, no text compared
    }
    FbAttachment::Core& core = attachment();
    unprepare();
    if (isBlank(m_sql)) {
        throw EFirebirdError::clientError("the statement has no SQL");
    }
    FbTransaction& transaction = activeTransaction();
    m_prepared = core.statementCache.take(m_positionalSql);
    if (!m_prepared) {
        m_prepared = FbPreparedStatement::prepare(core.handle.get(), transaction.handle(), m_positionalSql);
        PrepareStatistics::instance().count(m_positionalSql);
    }
    m_preparedGeneration = core.generation;
    m_preparedIsCurrent = true;
    m_lookupHint = 0;
    m_row.assign(m_prepared.messageLength, 0);
    if (m_prepared.inputs.size() != m_paramPositions.size()) {
        const std::string counts = std::to_string(m_prepared.inputs.size()) + " parameters, " +
                                   std::to_string(m_paramPositions.size()) + " named";
        unprepare(false);
        throw EFirebirdError::clientError("the statement has " + counts + "; only :NAME parameters can be set");
    }
}

void FbStatement::unprepare(bool keep) noexcept
{
    close();
    if (keep && m_core && m_core->handle && m_preparedGeneration == m_core->generation) {
        m_core->statementCache.keep(std::move(m_prepared));
    }
    m_prepared.free();
    m_preparedIsCurrent = false;
    m_row.clear();
    m_nextRow.clear();
    m_executed = false;
}

// ---- running ---------------------------------------------------------------------------------

// The input message of the parameters' present values.
struct FbStatement::InputMessage
{
    FbHandle<Firebird::IMessageMetadata> metadata; // null without parameters
    std::vector<unsigned char> buffer;
};

FbStatement::InputMessage FbStatement::buildInput()
{
    InputMessage message;
    if (m_prepared.inputs.empty()) {
        return message;
    }
    FbStatus::call([&](Firebird::ThrowStatusWrapper* status) {
        message.metadata = describeInput(status);
        message.buffer.assign(message.metadata->getMessageLength(status), 0);
        for (unsigned i = 0; i < m_prepared.inputs.size(); ++i) {
            writeInput(status, message, i);
        }
    });
    return message;
}

// Each parameter described with the kind of value it holds, so that the engine converts to the
// column's type exactly as it would from a literal of that kind.
FbHandle<Firebird::IMessageMetadata> FbStatement::describeInput(Firebird::ThrowStatusWrapper* status) const
{
    const FbHandle<Firebird::IMetadataBuilder> builder(m_prepared.inputMetadata->getBuilder(status));
    for (unsigned i = 0; i < m_prepared.inputs.size(); ++i) {
        const Column described = inputDescription(i);
        builder->setType(status, i, described.type);
        builder->setSubType(status, i, described.subType);
        builder->setLength(status, i, described.length);
        builder->setScale(status, i, described.scale);
        builder->setCharSet(status, i, described.charset);
    }
    return FbHandle<Firebird::IMessageMetadata>(builder->getMetadata(status));
}

// The column as the input message describes it for the value of parameter `index`. A blob
// parameter always goes as a blob, whatever kind of value it holds; NULL keeps the column's own.
FbStatement::Column FbStatement::inputDescription(unsigned index) const
{
    Column d = m_prepared.inputs[index];
    const Value& value = m_values[m_paramPositions[index]];
    if (value.kind == Value::Kind::Null) {
        return d;
    }
    if (d.type == SQL_BLOB) {
        d.length = sizeof(ISC_QUAD);
        d.scale = 0;
        return d;
    }
    const unsigned textCharset = isTextType(d.type) ? d.charset : 0;
    d.subType = 0;
    d.scale = 0;
    d.charset = 0;
    switch (value.kind) {
    case Value::Kind::Text:
    case Value::Kind::Blob:
        if (value.bytes.size() > kMaxVaryingLength) {
            throw EFirebirdError::clientError("the value of parameter " + m_paramNames[m_paramPositions[index]] +
                                              " is too long for a non-blob column");
        }
        d.type = SQL_VARYING;
        d.length = std::max<unsigned>(1, static_cast<unsigned>(value.bytes.size()));
        d.charset = value.kind == Value::Kind::Blob && textCharset == 0 ? 1 /* OCTETS */ : textCharset;
        break;
    case Value::Kind::Integer:
    case Value::Kind::Currency:
        d.type = SQL_INT64;
        d.length = sizeof(ISC_INT64);
        d.scale = value.kind == Value::Kind::Currency ? -4 : 0;
        break;
    case Value::Kind::Double:
        d.type = SQL_DOUBLE;
        d.length = sizeof(double);
        break;
    case Value::Kind::Date:
        d.type = SQL_TIMESTAMP;
        d.length = sizeof(ISC_TIMESTAMP);
        break;
    case Value::Kind::Null:
        break;
    }
    return d;
}

// Writes the value of parameter `index` (and its NULL flag) into the message.
void FbStatement::writeInput(Firebird::ThrowStatusWrapper* status, InputMessage& message, unsigned index)
{
    const Value& value = m_values[m_paramPositions[index]];
    unsigned char* data = message.buffer.data() + message.metadata->getOffset(status, index);
    WriteAs<short>(message.buffer.data() + message.metadata->getNullOffset(status, index),
                   value.kind == Value::Kind::Null ? -1 : 0);
    if (value.kind == Value::Kind::Null) {
        return;
    }
    if (m_prepared.inputs[index].type == SQL_BLOB) {
        writeBlob(status, data, blobBytes(value));
        return;
    }
    switch (value.kind) {
    case Value::Kind::Text:
    case Value::Kind::Blob:
        WriteAs<unsigned short>(data, static_cast<unsigned short>(value.bytes.size()));
        std::memcpy(data + sizeof(unsigned short), value.bytes.data(), value.bytes.size());
        break;
    case Value::Kind::Integer:
    case Value::Kind::Currency:
        WriteAs<ISC_INT64>(data, value.integer);
        break;
    case Value::Kind::Double:
        WriteAs<double>(data, value.real);
        break;
    case Value::Kind::Date:
        WriteAs(data, FbConvert::ToTimestamp(value.real));
        break;
    case Value::Kind::Null:
        break;
    }
}

// What a blob parameter stores: the bytes of a text, the text of any other value.
std::string FbStatement::blobBytes(const Value& value)
{
    switch (value.kind) {
    case Value::Kind::Text:
    case Value::Kind::Blob:
        return value.bytes;
    case Value::Kind::Integer:
        return std::to_string(value.integer);
    case Value::Kind::Currency:
        return FbConvert::ScaledToText(value.integer, -4);
    case Value::Kind::Double:
        return FbConvert::DoubleToText(value.real);
    case Value::Kind::Date:
        return FbConvert::DateToText(value.real, true);
    case Value::Kind::Null:
        break;
    }
    return {};
}

// Writes the bytes into a new blob of the transaction and its id at data.
void FbStatement::writeBlob(Firebird::ThrowStatusWrapper* status, unsigned char* data, const std::string& bytes)
{
    ISC_QUAD id = {};
    FbHandle<Firebird::IBlob> blob(
        attachment().handle->createBlob(status, activeTransaction().handle(), &id, 0, nullptr));
    for (std::size_t at = 0; at < bytes.size(); at += kBlobChunk) {
        const auto size = static_cast<unsigned>(std::min<std::size_t>(kBlobChunk, bytes.size() - at));
        blob->putSegment(status, size, bytes.data() + at);
    }
    blob->close(status);
    blob.forget(); // close released it
    WriteAs(data, id);
}

void FbStatement::open()
{
    ensurePrepared();
    if (!m_prepared.hasCursor && m_prepared.columns.empty()) {
        throw EFirebirdError::clientError("the statement returns no rows; use execute()");
    }
    execute();
}

void FbStatement::execute()
{
    close();
    ensurePrepared();
    FbTransaction& transaction = activeTransaction();
    if (m_prepared.isDdl()) {
        // An idle prepared statement would keep the table being changed in use.
        attachment().statementCache.clear();
    }
    InputMessage input = buildInput();
    FbStatus::call([&](Firebird::ThrowStatusWrapper* status) {
        if (m_prepared.hasCursor) {
            m_cursor.reset(m_prepared.statement->openCursor(status, transaction.handle(), input.metadata.get(),
                                                            input.buffer.data(), m_prepared.outputMetadata.get(), 0));
        } else {
            m_prepared.statement->execute(status, transaction.handle(), input.metadata.get(), input.buffer.data(),
                                          m_prepared.columns.empty() ? nullptr : m_prepared.outputMetadata.get(),
                                          m_prepared.columns.empty() ? nullptr : m_row.data());
        }
    });
    m_executed = true;
    m_fetched = 0;
    if (m_prepared.hasCursor) {
        m_eof = false;
        fetch();
    } else {
        m_hasRow = !m_prepared.columns.empty();
        m_eof = !m_hasRow;
    }
}

// Fetches the next row into the row buffer; at the end the previous row stays. The row is
// fetched into a second buffer of the same size, which the two swap, so no row allocates.
void FbStatement::fetch()
{
    m_nextRow.resize(m_row.size());
    if (!m_fetchStatus) {
        m_fetchStatus = std::make_unique<FbStatus>();
    }
    const int result = m_fetchStatus->run(
        [&](Firebird::ThrowStatusWrapper* status) { return m_cursor->fetchNext(status, m_nextRow.data()); });
    if (result == Firebird::IStatus::RESULT_OK) {
        m_row.swap(m_nextRow);
        m_hasRow = true;
        ++m_fetched;
    } else {
        m_eof = true;
    }
}

void FbStatement::next()
{
    if (m_eof) {
        return;
    }
    if (m_cursor) {
        fetch();
    } else {
        m_eof = true;
    }
}

void FbStatement::close() noexcept
{
    FbStatus::endQuietly(
        m_cursor, [](Firebird::CheckStatusWrapper* status, Firebird::IResultSet* cursor) { cursor->close(status); });
    m_hasRow = false;
    m_eof = true;
    m_executed = false;
}

std::uint64_t FbStatement::rowsAffected() const
{
    if (!m_prepared) {
        return 0;
    }
    if (m_prepared.hasCursor) {
        return m_fetched;
    }
    return FbStatus::call(
        [&](Firebird::ThrowStatusWrapper* status) { return m_prepared.statement->getAffectedRecords(status); });
}

// ---- fields ---------------------------------------------------------------------------------

int FbStatement::columnIndex(std::string_view name)
{
    ensurePrepared();
    const int found = m_prepared.findColumn(name, m_lookupHint);
    if (found < 0) {
        return -1;
    }
    m_lookupHint = static_cast<std::size_t>(found) + 1;
    return m_prepared.columns[static_cast<std::size_t>(found)].first;
}

FbStatement::Field FbStatement::field(std::string_view name)
{
    const int index = columnIndex(name);
    if (index < 0) {
        throw EFirebirdError::clientError("field " + std::string(name) + " not found");
    }
    return Field(*this, index);
}

FbStatement::Field FbStatement::fieldAt(int index)
{
    ensurePrepared();
    if (index < 0 || index >= static_cast<int>(m_prepared.columns.size())) {
        throw EFirebirdError::clientError("field index " + std::to_string(index) + " out of range");
    }
    return Field(*this, index);
}

bool FbStatement::fieldExists(std::string_view name)
{
    return columnIndex(name) >= 0;
}

int FbStatement::fieldCount()
{
    ensurePrepared();
    return static_cast<int>(m_prepared.columns.size());
}

std::string FbStatement::fieldName(int index)
{
    return fieldAt(index).name();
}

void FbStatement::requireRow() const
{
    if (!m_executed) {
        throw EFirebirdError::clientError("the statement has no current row");
    }
}

void FbStatement::copyRow(std::vector<unsigned char>& into) const
{
    requireRow();
    if (m_hasRow) {
        into.resize(m_row.size());
        std::memcpy(into.data(), m_row.data(), m_row.size());
    } else {
        into.clear();
    }
}

// With no current row (an empty result) every field reads as NULL.
bool FbStatement::columnIsNull(int index) const
{
    requireRow();
    if (!m_hasRow) {
        return true;
    }
    const Column& c = m_prepared.columns[static_cast<std::size_t>(index)];
    return c.type == SQL_NULL || ReadAs<short>(m_row.data() + c.nullOffset) != 0;
}

std::string FbStatement::readBlob(int index) const
{
    FbTransaction& transaction = activeTransaction();
    FbAttachment::Core& core = attachment();
    const Column& c = m_prepared.columns[static_cast<std::size_t>(index)];
    ISC_QUAD id = ReadAs<ISC_QUAD>(m_row.data() + c.offset);
    std::string bytes;
    FbStatus::call([&](Firebird::ThrowStatusWrapper* status) {
        FbHandle<Firebird::IBlob> blob(core.handle->openBlob(status, transaction.handle(), &id, 0, nullptr));
        std::vector<char> chunk(kBlobChunk);
        for (;;) {
            unsigned got = 0;
            const int result = blob->getSegment(status, static_cast<unsigned>(chunk.size()), chunk.data(), &got);
            if (result == Firebird::IStatus::RESULT_NO_DATA) {
                break;
            }
            bytes.append(chunk.data(), got);
        }
        blob->close(status);
        blob.forget(); // close released it
    });
    return bytes;
}

const FbStatement::Column& FbStatement::Field::column() const
{
    return m_statement->m_prepared.columns.at(static_cast<std::size_t>(m_index));
}

FbColumnValue FbStatement::Field::value() const
{
    const Column& c = column();
    return FbColumnValue{c.name, c.type, c.scale, c.length, m_statement->m_row.data() + c.offset, isNull()};
}

const std::string& FbStatement::Field::name() const
{
    return column().name;
}

bool FbStatement::Field::isNull() const
{
    return m_statement->columnIsNull(m_index);
}

std::string FbStatement::Field::asText() const
{
    const FbColumnValue v = value();
    return holdsBlob(v) ? m_statement->readBlob(m_index) : FbConvert::ToText(v);
}

void FbStatement::Field::assignText(std::string& into) const
{
    const FbColumnValue v = value();
    if (v.isNull) {
        into.clear();
    } else if (v.type == SQL_TEXT) {
        into.assign(reinterpret_cast<const char*>(v.data), v.length);
    } else if (v.type == SQL_VARYING) {
        into.assign(reinterpret_cast<const char*>(v.data) + sizeof(unsigned short), ReadAs<unsigned short>(v.data));
    } else {
        into = asText(); // numbers and dates are short; a blob is read anew anyway
    }
}

std::int64_t FbStatement::Field::asInteger() const
{
    const FbColumnValue v = value();
    return holdsBlob(v) ? FbConvert::TextToInteger(m_statement->readBlob(m_index)) : FbConvert::ToInteger(v);
}

double FbStatement::Field::asDouble() const
{
    const FbColumnValue v = value();
    return holdsBlob(v) ? FbConvert::TextToDouble(m_statement->readBlob(m_index)) : FbConvert::ToDouble(v);
}

Currency FbStatement::Field::asCurrency() const
{
    const FbColumnValue v = value();
    return holdsBlob(v) ? FbConvert::TextToCurrency(m_statement->readBlob(m_index)) : FbConvert::ToCurrency(v);
}

TDateTime FbStatement::Field::asDate() const
{
    return FbConvert::ToDate(value());
}

std::string FbStatement::Field::asBlob() const
{
    return asText();
}

// ---- notifications ---------------------------------------------------------------------------

void FbStatement::releaseHandles() noexcept
{
    unprepare(false);
}

void FbStatement::attachmentGone() noexcept
{
    unprepare(false);
    m_core = nullptr;
    m_transaction = nullptr;
}

void FbStatement::transactionGone(FbTransaction* transaction) noexcept
{
    if (m_transaction == transaction) {
        close();
        m_transaction = nullptr;
    }
}

} // namespace rendo
