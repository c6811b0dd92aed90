#include "FbRowFormat.h"

#include "FbError.h"
#include "FbStatement.h"

#include <ibase.h>

namespace rendo {

FbRowFormat::FbRowFormat(FbStatement& statement)
{
    statement.ensurePrepared();
    m_rowSize = statement.m_prepared.messageLength;
    m_columns.reserve(statement.m_prepared.columns.size());
    for (const FbPreparedStatement::Column& c : statement.m_prepared.columns) {
        m_columns.push_back({c.name, c.type, c.scale, c.length, c.offset, c.nullOffset});
    }
}

const FbRowFormat::Column& FbRowFormat::column(int index) const
{
    return m_columns.at(static_cast<std::size_t>(index));
}

bool FbRowFormat::holdsBlob(int index) const
{
    return column(index).type == SQL_BLOB;
}

bool FbRowFormat::isNull(const unsigned char* row, int index) const
{
    const Column& c = column(index);
    return c.type == SQL_NULL || FbConvert::ReadAs<short>(row + c.nullOffset) != 0;
}

FbColumnValue FbRowFormat::value(const unsigned char* row, int index) const
{
    const Column& c = column(index);
    return FbColumnValue{c.name, c.type, c.scale, c.length, row + c.offset, isNull(row, index)};
}

FbColumnValue FbRowFormat::valueWithoutBlob(const unsigned char* row, int index) const
{
    const FbColumnValue v = value(row, index);
    if (!v.isNull && v.type == SQL_BLOB) {
        throw EFirebirdError::clientError("the blob column " + std::string(v.name) + " is not in a copied row");
    }
    return v;
}

void FbRowFormat::assignText(const unsigned char* row, int index, std::string& into) const
{
    const FbColumnValue v = valueWithoutBlob(row, index);
    if (v.isNull) {
        into.clear();
    } else if (v.type == SQL_TEXT) {
        into.assign(reinterpret_cast<const char*>(v.data), v.length);
    } else if (v.type == SQL_VARYING) {
        into.assign(reinterpret_cast<const char*>(v.data) + sizeof(unsigned short),
                    FbConvert::ReadAs<unsigned short>(v.data));
    } else {
        into = FbConvert::ToText(v);
    }
}

std::int64_t FbRowFormat::asInteger(const unsigned char* row, int index) const
{
    return FbConvert::ToInteger(valueWithoutBlob(row, index));
}

Currency FbRowFormat::asCurrency(const unsigned char* row, int index) const
{
    return FbConvert::ToCurrency(valueWithoutBlob(row, index));
}

TDateTime FbRowFormat::asDate(const unsigned char* row, int index) const
{
    return FbConvert::ToDate(value(row, index));
}

} // namespace rendo
