#pragma once

#include "FbAttachment.h"
#include "FbHandle.h"
#include "FbPreparedStatement.h"
#include "calendar/DateCalc.h"
#include "util/Currency.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Firebird {
class IStatement;
class IResultSet;
class IMessageMetadata;
class ThrowStatusWrapper;
} // namespace Firebird

namespace rendo {

class FbStatus;
class FbTransaction;
struct FbColumnValue;

// A query: SQL with ":NAME" parameters, run in a transaction of its attachment, read one row
// at a time through a cursor (the client fetches rows in batches; the result set is never held
// in memory as a whole).
//
// Usage: set the SQL, set parameters by name, open() or execute(), then while (!eof()) read
// fields by name and next(). The statement is prepared on first use and prepared again only
// when the SQL text differs from the one prepared or the attachment was attached again; a
// text that a statement of the same attachment prepared before and let go of (destroyed, or
// given another text) is taken from the attachment's cache instead (FbStatementCache).
// Setting the SQL (any of the three calls) closes the cursor and clears parameter values;
// otherwise values stay from one run to the next. A parameter never set is NULL.
//
// The transaction must be active when the statement runs; the statement never starts one.
// Ending the transaction closes the statement's cursor.
//
// Lifetime: the attachment must outlive its statements and transactions. Neither moves nor copies.
//
// Fields convert between kinds as dataset fields usually do (the conversions are FbConvert's):
// - asText(): text columns as the stored CP932 bytes (CHAR values come padded with spaces to
//   the column's full byte length, as Firebird returns them; note that a CHAR column of
//   SJIS_0208 cannot keep the CP932 extensions: the engine drops IBM ones and refuses NEC ones
//   such as ①, while VARCHAR and text blobs keep every byte), numbers as decimal text
//   (shortest form for scaled and floating values), DATE as "YYYY/MM/DD", TIMESTAMP as
//   "YYYY/MM/DD HH:MM:SS" (the time left out at midnight), blobs as their bytes, NULL as "".
// - asInteger(), asDouble(), asCurrency(): numbers converted (scaled and floating values
//   rounded half to even; a value out of range throws the engine's overflow code); text is
//   parsed with surrounding blanks allowed, asInteger() taking whole numbers only, and text
//   that is not such a number throws EFirebirdError with the engine's conversion code (see
//   EFirebirdError). asDouble() of a date gives its day number.
// - asDate(): DATE, TIMESTAMP and TIME as days since 30 December 1899; NULL reads as 0. Any
//   other kind throws the conversion error, as do asInteger() and asCurrency() of a date.
// - Every kind reads NULL as 0 or "". With an open cursor on an empty result, fields read as NULL.
class FbStatement
{
public:
    class Parameter;
    class Field;

    explicit FbStatement(FbAttachment& attachment);
    FbStatement(FbAttachment& attachment, FbTransaction& transaction);
    ~FbStatement();
    FbStatement(const FbStatement&) = delete;
    FbStatement& operator=(const FbStatement&) = delete;

    // The transaction must belong to the same attachment. Closes an open cursor.
    void setTransaction(FbTransaction& transaction);
    FbTransaction* transaction() const { return m_transaction; }

    void clearSql();
    // Appends a line; lines are joined with a line break.
    void addSql(const std::string& line);
    void setSql(const std::string& text);
    const std::string& sql() const { return m_sql; }

    // With the parameter check off, the SQL goes to the server as written: ":name" inside PSQL
    // bodies stays a variable reference. Statements without parameters only.
    void setParamCheck(bool on);
    bool paramCheck() const { return m_paramCheck; }

    // The parameter of that name (case-insensitive); an unknown name throws EFirebirdError.
    Parameter param(std::string_view name);
    bool paramExists(std::string_view name) const;
    // Distinct parameter names, upper-cased, in order of first use.
    const std::vector<std::string>& paramNames() const { return m_paramNames; }

    // Prepares now (open() and execute() do it when needed).
    void prepare();
    // True for a data definition statement (CREATE, ALTER, DROP ...); prepares when needed.
    bool isDdl();
    // Runs a statement that returns rows and positions on the first one; eof() when there is none.
    // An open cursor is closed first.
    void open();
    // Runs any statement. A SELECT opens its cursor as open() does; a statement returning one row
    // (EXECUTE PROCEDURE with outputs, RETURNING) makes that row readable through field().
    void execute();
    // True before open(), when the result is empty, and after next() has passed the last row
    // (the last row stays readable, as a dataset keeps its last record).
    bool eof() const { return m_eof; }
    void next();
    void close() noexcept;
    bool isOpen() const { return static_cast<bool>(m_cursor); }
    // Rows changed by the last execute() (rows fetched so far for a cursor).
    std::uint64_t rowsAffected() const;

    // The field of that name (case-insensitive; the first one when two share a name). An
    // unknown name throws EFirebirdError. Needs a prepared statement (prepares when needed).
    Field field(std::string_view name);
    Field fieldAt(int index);
    bool fieldExists(std::string_view name);
    int fieldCount();
    std::string fieldName(int index);
    // The current row's buffer copied into `into` (resized to it), to be read with an
    // FbRowFormat of this statement away from it; no current row copies nothing and empties it.
    void copyRow(std::vector<unsigned char>& into) const;

private:
    friend class FbAttachment::Core;
    friend class FbTransaction;
    friend class FbRowFormat;

    using Column = FbPreparedStatement::Column;

    struct Value
    {
        enum class Kind
        {
            Null,
            Text,
            Integer,
            Double,
            Currency,
            Date,
            Blob,
        };
        Kind kind = Kind::Null;
        std::string bytes;
        std::int64_t integer = 0;
        double real = 0;
    };

    FbAttachment::Core& attachment() const;
    FbTransaction& activeTransaction() const;
    void sqlChanged();
    // Lets go of the prepared statement: back to the attachment's cache when it belongs to the
    // present attachment and `keep` is set, freed otherwise.
    void unprepare(bool keep = true) noexcept;
    // True when the statement holds the prepared form of its present text on the present attachment.
    bool preparedNow() const noexcept;
    void ensurePrepared();
    int columnIndex(std::string_view name);
    struct InputMessage;
    InputMessage buildInput();
    FbHandle<Firebird::IMessageMetadata> describeInput(Firebird::ThrowStatusWrapper* status) const;
    Column inputDescription(unsigned index) const;
    void writeInput(Firebird::ThrowStatusWrapper* status, InputMessage& message, unsigned index);
    static std::string blobBytes(const Value& value);
    void writeBlob(Firebird::ThrowStatusWrapper* status, unsigned char* data, const std::string& bytes);
    void fetch();
    void requireRow() const;
    bool columnIsNull(int index) const;
    std::string readBlob(int index) const;

    // Called by the attachment and the transaction.
    void releaseHandles() noexcept;
    void attachmentGone() noexcept;
    void transactionGone(FbTransaction* transaction) noexcept;

    FbAttachment::Core* m_core;
    FbTransaction* m_transaction = nullptr;

    std::string m_sql;
    bool m_paramCheck = true;
    std::string m_positionalSql;
    std::vector<std::string> m_paramNames;     // distinct
    std::vector<std::size_t> m_paramPositions; // value index of each "?"
    std::vector<Value> m_values;

    FbPreparedStatement m_prepared;
    unsigned m_preparedGeneration = 0;
    bool m_preparedIsCurrent = false; // m_prepared is of the present SQL text
    std::size_t m_lookupHint = 0;     // where the next look-up by name starts: fields are read in order

    FbHandle<Firebird::IResultSet> m_cursor;
    std::vector<unsigned char> m_row;
    std::vector<unsigned char> m_nextRow;    // what fetch() fills before it becomes m_row
    std::unique_ptr<FbStatus> m_fetchStatus; // made at the first fetch, for all of them
    bool m_hasRow = false;
    bool m_eof = true;
    std::uint64_t m_fetched = 0;
    bool m_executed = false;
};

// A named parameter of a statement; every position where the name occurs gets the value.
class FbStatement::Parameter
{
public:
    // CP932 bytes.
    void setText(const std::string& value);
    void setInteger(std::int64_t value);
    void setDouble(double value);
    void setCurrency(Currency value);
    // A TIMESTAMP; 0 is 30 December 1899 00:00, a real date (use setNull() for NULL).
    void setDate(TDateTime value);
    void setBlob(const std::string& bytes);
    void setNull();
    bool isNull() const;
    const std::string& name() const;

private:
    friend class FbStatement;
    Parameter(FbStatement& statement, std::size_t index) : m_statement(&statement), m_index(index) {}
    FbStatement::Value& value() const;

    FbStatement* m_statement;
    std::size_t m_index;
};

// A column of the current row of a statement.
class FbStatement::Field
{
public:
    std::string asText() const;
    // The text asText() gives, assigned into `into`: a string read row after row keeps its
    // storage, so a text column read into it allocates only when a value outgrows it. On an
    // error `into` is left as it was.
    void assignText(std::string& into) const;
    std::int64_t asInteger() const;
    double asDouble() const;
    Currency asCurrency() const;
    TDateTime asDate() const;
    std::string asBlob() const;
    bool isNull() const;
    const std::string& name() const;

private:
    friend class FbStatement;
    Field(const FbStatement& statement, int index) : m_statement(&statement), m_index(index) {}
    const FbStatement::Column& column() const;
    FbColumnValue value() const;

    const FbStatement* m_statement;
    int m_index;
};

} // namespace rendo
