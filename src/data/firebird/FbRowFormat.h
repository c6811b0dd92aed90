#pragma once

#include "FbConvert.h"
#include "calendar/DateCalc.h"
#include "util/Currency.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rendo {

class FbStatement;

// The layout of a statement's row buffer, copied from the statement, so that a row copied out
// of it (FbStatement::copyRow) can be read after the statement has fetched on, and on another
// thread, without any call to the client library. Values convert as FbStatement::Field's do;
// a blob's bytes are not in the row, so a blob column cannot be read this way (holdsBlobs
// says so beforehand; reading one anyway throws EFirebirdError). Copies freely.
class FbRowFormat
{
public:
    FbRowFormat() = default;
    // The columns of the statement's prepared text (prepared when needed).
    explicit FbRowFormat(FbStatement& statement);

    int columnCount() const { return static_cast<int>(m_columns.size()); }
    // Bytes of one row.
    std::size_t rowSize() const { return m_rowSize; }
    // True when the column is of a blob type.
    bool holdsBlob(int index) const;

    // The column's value in a row of this layout; the row must outlive the view.
    FbColumnValue value(const unsigned char* row, int index) const;
    bool isNull(const unsigned char* row, int index) const;
    // The text Field::assignText gives, into `into`, whose storage is reused.
    void assignText(const unsigned char* row, int index, std::string& into) const;
    std::int64_t asInteger(const unsigned char* row, int index) const;
    Currency asCurrency(const unsigned char* row, int index) const;
    TDateTime asDate(const unsigned char* row, int index) const;

private:
    struct Column
    {
        std::string name;
        unsigned type = 0;
        int scale = 0;
        unsigned length = 0;
        unsigned offset = 0;
        unsigned nullOffset = 0;
    };
    const Column& column(int index) const;
    // A blob has no value in the row: its read throws.
    FbColumnValue valueWithoutBlob(const unsigned char* row, int index) const;

    std::vector<Column> m_columns;
    std::size_t m_rowSize = 0;
};

} // namespace rendo
