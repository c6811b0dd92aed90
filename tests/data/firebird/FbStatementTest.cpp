#include "data/firebird/FbStatement.h"
#include "TestDatabase.h"
#include "data/firebird/FbAttachment.h"
#include "data/firebird/FbEnvironment.h"
#include "data/firebird/FbError.h"
#include "data/firebird/FbRowFormat.h"
#include "data/firebird/FbTransaction.h"
#include "data/firebird/SqlScript.h"

#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace rendo {
namespace {

const char* const kSchema = R"(
CREATE TABLE ITEMS (
    ID INTEGER NOT NULL PRIMARY KEY,
    NAME VARCHAR(40) CHARACTER SET SJIS_0208,
    CODE CHAR(10) CHARACTER SET SJIS_0208,
    AMOUNT NUMERIC(18,4),
    SMALLNUM NUMERIC(9,2),
    FINE NUMERIC(18,6),
    RATE DOUBLE PRECISION,
    STAMP TIMESTAMP,
    ONDAY DATE,
    NOTE BLOB SUB_TYPE TEXT CHARACTER SET SJIS_0208,
    DATA BLOB SUB_TYPE BINARY
);
SET TERM ^ ;
CREATE PROCEDURE HALF_OF (V INTEGER) RETURNS (H INTEGER, R INTEGER) AS
BEGIN
    H = :V / 2;
    R = MOD(:V, 2);
END^
SET TERM ; ^
)";

// One database for the suite; each test works in its own rows and cleans the table first.
class FbStatementTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = new TestDatabase();
        const std::string script = s_folder->path("items.sql");
        std::ofstream(script) << kSchema;
        s_database = s_folder->create("items.fdb", script);
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }

    void SetUp() override
    {
        m_attachment.attach(s_database, TestDatabase::options());
        m_transaction.start();
        FbStatement clear(m_attachment, m_transaction);
        clear.setSql("DELETE FROM ITEMS");
        clear.execute();
        m_transaction.commit();
        m_transaction.start();
    }

    // Inserts a row with only its ID and one column set through a parameter.
    template <class Setter>
    void insert(int id, const std::string& column, Setter set)
    {
        FbStatement insert(m_attachment, m_transaction);
        insert.setSql("INSERT INTO ITEMS (ID, " + column + ") VALUES (:ID, :VALUE)");
        insert.param("ID").setInteger(id);
        set(insert.param("VALUE"));
        insert.execute();
    }

    // Opens "SELECT <columns> FROM ITEMS WHERE ID = id".
    void select(FbStatement& query, int id, const std::string& columns = "*")
    {
        query.setTransaction(m_transaction);
        query.setSql("SELECT " + columns + " FROM ITEMS WHERE ID = :ID");
        query.param("ID").setInteger(id);
        query.open();
        ASSERT_FALSE(query.eof());
    }

    static TestDatabase* s_folder;
    static std::string s_database;
    FbAttachment m_attachment;
    FbTransaction m_transaction{m_attachment};
};

TestDatabase* FbStatementTest::s_folder = nullptr;
std::string FbStatementTest::s_database;

// CP932 texts bound as parameters come back byte for byte from VARCHAR and text blob columns
// of SJIS_0208, the NEC and IBM extensions included, and find their row by equality. CHAR
// columns get only JIS X 0208 texts: the engine drops IBM extensions from a CHAR value and
// refuses NEC ones.
TEST_F(FbStatementTest, Cp932TextsRoundTripByteForByte)
{
    const struct
    {
        std::string text;
        bool fitsChar;
    } cases[] = {
        {"\x87\x40", false},                             // ①
        {"\x87\x8A", false},                             // ㈱
        {"\xED\x40\xFA\x40\xF0\x40", false},             // NEC-selected IBM, IBM, user area
        {"\x83\x5C\x95\x5C\x81\x60\x81\x7C", true},      // trail byte 0x5C (ソ, 表), wave dash, minus
        {"ABC \x8A\x94\x8E\xAE\x89\xEF\x8E\xD0 ", true}, // mixed, trailing space kept
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        FbStatement insert(m_attachment, m_transaction);
        insert.setSql("INSERT INTO ITEMS (ID, NAME, CODE, NOTE) VALUES (:ID, :TEXT, :CODE, :TEXT)");
        insert.param("ID").setInteger(static_cast<int>(i));
        insert.param("text").setText(cases[i].text);
        if (cases[i].fitsChar) {
            insert.param("CODE").setText(cases[i].text);
        }
        insert.execute();
    }
    m_transaction.commit();
    m_transaction.start();

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string& text = cases[i].text;
        FbStatement query(m_attachment, m_transaction);
        query.setSql("SELECT ID, NAME, CODE, NOTE FROM ITEMS WHERE NAME = :TEXT");
        query.param("TEXT").setText(text);
        query.open();
        ASSERT_FALSE(query.eof()) << i;
        EXPECT_EQ(query.field("ID").asInteger(), static_cast<int>(i));
        EXPECT_EQ(query.field("NAME").asText(), text);
        EXPECT_EQ(query.field("NOTE").asBlob(), text);
        if (cases[i].fitsChar) {
            // CHAR(10) in a two-byte character set holds 20 bytes, padded with spaces.
            const std::string code = query.field("CODE").asText();
            ASSERT_EQ(code.size(), 20u);
            EXPECT_EQ(code.substr(0, text.size()), text);
            EXPECT_EQ(code.find_first_not_of(' ', text.size()), std::string::npos);
        }
        query.next();
        EXPECT_TRUE(query.eof());
    }
}

// Amounts travel exactly, at the extremes of NUMERIC(18,4) too; other scales and doubles are
// rounded half to even on the way to a currency value.
TEST_F(FbStatementTest, NumbersConvertExactlyAndRoundHalfToEven)
{
    struct AmountCase
    {
        Currency amount;
        const char* text;
        std::int64_t integer;
    };
    const AmountCase amounts[] = {
        {INT64_MAX, "922337203685477.5807", 922337203685478},
        {INT64_MIN, "-922337203685477.5808", -922337203685478},
        {-1, "-0.0001", 0},
        {25000, "2.5", 2},
        {35000, "3.5", 4},
        {-25000, "-2.5", -2},
        {123456789, "12345.6789", 12346},
        {0, "0", 0},
    };
    int id = 0;
    for (const AmountCase& c : amounts) {
        insert(++id, "AMOUNT", [&](FbStatement::Parameter p) { p.setCurrency(c.amount); });
        FbStatement query(m_attachment);
        select(query, id, "AMOUNT");
        EXPECT_EQ(query.field("AMOUNT").asCurrency(), c.amount) << c.text;
        EXPECT_EQ(query.field("AMOUNT").asText(), c.text);
        EXPECT_EQ(query.field("AMOUNT").asInteger(), c.integer) << c.text;
        EXPECT_DOUBLE_EQ(query.field("AMOUNT").asDouble(), static_cast<double>(c.amount) / 10000) << c.text;
    }

    // Other scales and kinds into a currency value.
    insert(100, "SMALLNUM", [](FbStatement::Parameter p) { p.setText("-123.45"); });
    insert(101, "FINE", [](FbStatement::Parameter p) { p.setText("1.234550"); });
    insert(102, "FINE", [](FbStatement::Parameter p) { p.setText("1.234450"); });
    insert(103, "RATE", [](FbStatement::Parameter p) { p.setDouble(1.03125); });
    insert(104, "RATE", [](FbStatement::Parameter p) { p.setDouble(-1.09375); });
    insert(105, "AMOUNT", [](FbStatement::Parameter p) { p.setInteger(-42); });
    const struct
    {
        int id;
        const char* column;
        Currency expected;
    } scaled[] = {
        {100, "SMALLNUM", -1234500}, {101, "FINE", 12346},  {102, "FINE", 12344},
        {103, "RATE", 10312},        {104, "RATE", -10938}, {105, "AMOUNT", -420000},
    };
    for (const auto& c : scaled) {
        FbStatement query(m_attachment);
        select(query, c.id, c.column);
        EXPECT_EQ(query.field(c.column).asCurrency(), c.expected) << c.id;
    }
}

// A text field read as a number is parsed; text that is no number raises the engine's
// conversion error, and a number reads as its decimal text.
TEST_F(FbStatementTest, TextAndNumbersConvertLikeDatasetFields)
{
    insert(1, "NAME", [](FbStatement::Parameter p) { p.setText(" 42 "); });
    insert(2, "NAME", [](FbStatement::Parameter p) { p.setText("12.50"); });
    insert(3, "NAME", [](FbStatement::Parameter p) { p.setText("\x82\x50\x82\x51"); }); // full-width "12"

    FbStatement query(m_attachment);
    select(query, 1, "NAME, ID");
    EXPECT_EQ(query.field("NAME").asInteger(), 42);
    EXPECT_EQ(query.field("ID").asText(), "1");
    select(query, 2, "NAME");
    EXPECT_EQ(query.field("NAME").asCurrency(), 125000);
    EXPECT_DOUBLE_EQ(query.field("NAME").asDouble(), 12.5);
    select(query, 3, "NAME");
    for (auto read :
         {+[](const FbStatement::Field& f) { f.asInteger(); }, +[](const FbStatement::Field& f) { f.asCurrency(); },
          +[](const FbStatement::Field& f) { f.asDouble(); }, +[](const FbStatement::Field& f) { f.asDate(); }}) {
        try {
            read(query.field("NAME"));
            ADD_FAILURE() << "no conversion error";
        } catch (const EFirebirdError& e) {
            EXPECT_EQ(e.errorCode(), EFirebirdError::kConversionError);
            EXPECT_EQ(e.sqlCode(), -413);
        }
    }
}

// Dates keep their time of day to the engine's precision, day 0 stays a real date, dates
// before day 0 count their time forward from midnight, and NULL reads as 0.
TEST_F(FbStatementTest, DatesRoundTripWithTime)
{
    const TDateTime afternoon = EncodeDate(2024, 3, 15) + (13 * 3600 + 45 * 60 + 30.25) / 86400.0;
    const TDateTime beforeDayZero = -1.25; // 29 December 1899, 06:00
    insert(1, "STAMP", [&](FbStatement::Parameter p) { p.setDate(afternoon); });
    insert(2, "STAMP", [](FbStatement::Parameter p) { p.setDate(0); });
    insert(3, "STAMP", [&](FbStatement::Parameter p) { p.setDate(beforeDayZero); });
    insert(4, "STAMP", [](FbStatement::Parameter p) { p.setNull(); });
    insert(5, "ONDAY", [&](FbStatement::Parameter p) { p.setDate(afternoon); });

    FbStatement query(m_attachment);
    select(query, 1, "STAMP, CAST(STAMP AS VARCHAR(30)) AS SHOWN");
    EXPECT_EQ(query.field("STAMP").asDate(), afternoon);
    EXPECT_EQ(query.field("SHOWN").asText(), "2024-03-15 13:45:30.2500");
    EXPECT_EQ(query.field("STAMP").asText(), "2024/03/15 13:45:30");

    select(query, 2, "STAMP, CAST(STAMP AS VARCHAR(30)) AS SHOWN");
    EXPECT_FALSE(query.field("STAMP").isNull());
    EXPECT_EQ(query.field("STAMP").asDate(), 0.0);
    EXPECT_EQ(query.field("SHOWN").asText(), "1899-12-30 00:00:00.0000");

    select(query, 3, "STAMP, CAST(STAMP AS VARCHAR(30)) AS SHOWN");
    EXPECT_EQ(query.field("STAMP").asDate(), beforeDayZero);
    EXPECT_EQ(query.field("SHOWN").asText(), "1899-12-29 06:00:00.0000");

    select(query, 4, "STAMP");
    EXPECT_TRUE(query.field("STAMP").isNull());
    EXPECT_EQ(query.field("STAMP").asDate(), 0.0);
    EXPECT_EQ(query.field("STAMP").asText(), "");

    select(query, 5, "ONDAY");
    EXPECT_EQ(query.field("ONDAY").asDate(), EncodeDate(2024, 3, 15));
    EXPECT_EQ(query.field("ONDAY").asText(), "2024/03/15");
}

// Blobs much larger than one segment come back whole, every byte value included.
TEST_F(FbStatementTest, LargeBlobsRoundTrip)
{
    std::string bytes(300000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    }
    std::string text;
    while (text.size() < 100000) {
        text += "\x87\x40\x87\x8A\x83\x5C line;";
    }
    FbStatement insert(m_attachment, m_transaction);
    insert.setSql("INSERT INTO ITEMS (ID, DATA, NOTE) VALUES (1, :DATA, :NOTE)");
    insert.param("DATA").setBlob(bytes);
    insert.param("NOTE").setText(text);
    insert.execute();
    m_transaction.commit();
    m_transaction.start();

    FbStatement query(m_attachment);
    select(query, 1, "DATA, NOTE, OCTET_LENGTH(DATA) AS SIZE");
    EXPECT_EQ(query.field("SIZE").asInteger(), 300000);
    EXPECT_TRUE(query.field("DATA").asBlob() == bytes);
    EXPECT_TRUE(query.field("NOTE").asText() == text);
}

// Names are case-insensitive, one name binds every position it stands at, a parameter never
// set is NULL, and unknown names are refused before anything runs.
TEST_F(FbStatementTest, NamedParametersBindEveryPosition)
{
    FbStatement insert(m_attachment, m_transaction);
    insert.setSql("INSERT INTO ITEMS (ID, SMALLNUM, AMOUNT, NAME) VALUES (:N, :n, :N * 2, :UNSET)");
    EXPECT_EQ(insert.paramNames(), (std::vector<std::string>{"N", "UNSET"}));
    insert.param("n").setInteger(7);
    insert.execute();
    EXPECT_EQ(insert.rowsAffected(), 1u);
    EXPECT_THROW(insert.param("MISSING"), EFirebirdError);

    FbStatement query(m_attachment);
    select(query, 7, "SMALLNUM, AMOUNT, NAME");
    EXPECT_EQ(query.field("SMALLNUM").asInteger(), 7);
    EXPECT_EQ(query.field("AMOUNT").asCurrency(), 140000);
    EXPECT_TRUE(query.field("NAME").isNull());

    // Values stay for the next execution until the SQL changes.
    insert.param("N").setInteger(8);
    insert.execute();
    insert.setSql("UPDATE ITEMS SET NAME = 'x' WHERE ID >= :FROM");
    EXPECT_FALSE(insert.paramExists("N"));
    insert.param("FROM").setInteger(7);
    insert.execute();
    EXPECT_EQ(insert.rowsAffected(), 2u);
}

// Fields are found by name in any case; a missing name is told apart without an exception.
TEST_F(FbStatementTest, FieldsAreFoundByName)
{
    insert(1, "NAME", [](FbStatement::Parameter p) { p.setText("a"); });
    FbStatement query(m_attachment);
    select(query, 1, "ID, NAME AS LABEL, COUNT(*) OVER () AS TOTAL");
    EXPECT_EQ(query.fieldCount(), 3);
    EXPECT_EQ(query.fieldName(1), "LABEL");
    EXPECT_TRUE(query.fieldExists("label"));
    EXPECT_TRUE(query.fieldExists("Total"));
    EXPECT_FALSE(query.fieldExists("NAME"));
    EXPECT_THROW(query.field("NAME"), EFirebirdError);
    EXPECT_EQ(query.field("total").asInteger(), 1);
}

// A cursor delivers rows one at a time and keeps the last row readable after the end; an
// empty result is at its end at once and reads as NULL.
TEST_F(FbStatementTest, CursorWalksRowsAndStopsAtTheEnd)
{
    FbStatement insert(m_attachment, m_transaction);
    insert.setSql("INSERT INTO ITEMS (ID) VALUES (:ID)");
    for (int id = 1; id <= 2500; ++id) {
        insert.param("ID").setInteger(id);
        insert.execute();
    }
    FbStatement query(m_attachment, m_transaction);
    query.setSql("SELECT ID FROM ITEMS ORDER BY ID");
    query.open();
    std::int64_t count = 0;
    std::int64_t sum = 0;
    while (!query.eof()) {
        ++count;
        sum += query.field("ID").asInteger();
        query.next();
    }
    EXPECT_EQ(count, 2500);
    EXPECT_EQ(sum, 2500 * 2501 / 2);
    EXPECT_EQ(query.field("ID").asInteger(), 2500);
    query.close();
    EXPECT_THROW(query.field("ID").asInteger(), EFirebirdError);

    query.setSql("SELECT ID FROM ITEMS WHERE ID < 0");
    query.open();
    EXPECT_TRUE(query.eof());
    EXPECT_TRUE(query.field("ID").isNull());
    EXPECT_EQ(query.field("ID").asInteger(), 0);
}

// execute() hands back the output row of a procedure or a RETURNING clause.
TEST_F(FbStatementTest, ExecuteReturnsTheOutputRow)
{
    FbStatement statement(m_attachment, m_transaction);
    statement.setSql("EXECUTE PROCEDURE HALF_OF :V");
    statement.param("V").setInteger(15);
    statement.execute();
    ASSERT_FALSE(statement.eof());
    EXPECT_EQ(statement.field("H").asInteger(), 7);
    EXPECT_EQ(statement.field("R").asInteger(), 1);

    statement.setSql("INSERT INTO ITEMS (ID, AMOUNT) VALUES (:ID, 5) RETURNING ID * 10 AS TENFOLD, AMOUNT");
    statement.param("ID").setInteger(3);
    statement.execute();
    EXPECT_EQ(statement.field("TENFOLD").asInteger(), 30);
    EXPECT_EQ(statement.field("AMOUNT").asCurrency(), 50000);
}

// Engine errors carry their SQL code and Firebird error codes; misuse of the layer raises
// the same type without codes.
TEST_F(FbStatementTest, ErrorsCarryTheirCodes)
{
    const struct
    {
        const char* sql;
        int sqlCode;
        long long detail;
    } cases[] = {
        {"SELECT * FROM NO_SUCH_TABLE", -204, 335544580},          // table unknown
        {"SELECT NO_SUCH_COLUMN FROM ITEMS", -206, 335544578},     // column unknown
        {"INSERT INTO ITEMS (ID) VALUES (NULL)", -625, 335544347}, // validation error (NOT NULL)
    };
    for (const auto& c : cases) {
        FbStatement statement(m_attachment, m_transaction);
        statement.setSql(c.sql);
        try {
            statement.execute();
            ADD_FAILURE() << c.sql;
        } catch (const EFirebirdError& e) {
            EXPECT_EQ(e.sqlCode(), c.sqlCode) << c.sql << ": " << e.what();
            EXPECT_NE(std::find(e.errorCodes().begin(), e.errorCodes().end(), c.detail), e.errorCodes().end())
                << c.sql << ": " << e.what();
            EXPECT_FALSE(e.messageText().isEmpty());
        }
    }
    try {
        FbStatement statement(m_attachment, m_transaction);
        statement.setSql("SELECT * FROM NO_SUCH_TABLE");
        statement.open();
    } catch (const EFirebirdError& e) {
        EXPECT_EQ(e.errorCode(), 335544569); // dynamic SQL error
    }

    FbAttachment missing;
    try {
        missing.attach(s_folder->path("no-such-file.fdb"), TestDatabase::options());
        ADD_FAILURE() << "attached to a missing file";
    } catch (const EFirebirdError& e) {
        EXPECT_EQ(e.errorCode(), 335544344) << e.what(); // I/O error
        EXPECT_EQ(e.sqlCode(), -902);
    }
    EXPECT_FALSE(missing.isConnected());

    FbTransaction idle(m_attachment);
    FbStatement statement(m_attachment, idle);
    statement.setSql("SELECT 1 FROM RDB$DATABASE");
    try {
        statement.open();
        ADD_FAILURE() << "ran without an active transaction";
    } catch (const EFirebirdError& e) {
        EXPECT_EQ(e.errorCode(), 0);
    }
}

// A concurrency transaction keeps its snapshot; a read-committed one sees later commits.
TEST_F(FbStatementTest, TransactionKindsSeeCommitsAsTheyShould)
{
    FbAttachment other;
    other.attach(s_database, TestDatabase::options());
    FbTransaction snapshot(m_attachment, FbTransaction::Kind::Concurrency);
    FbTransaction committed(m_attachment, FbTransaction::Kind::ReadCommitted);
    snapshot.start();
    committed.start();

    FbTransaction writer(other);
    writer.start();
    FbStatement insert(other, writer);
    insert.setSql("INSERT INTO ITEMS (ID) VALUES (1)");
    insert.execute();
    writer.commit();

    auto count = [&](FbTransaction& transaction) {
        FbStatement query(m_attachment, transaction);
        query.setSql("SELECT COUNT(*) AS N FROM ITEMS");
        query.open();
        return query.field("N").asInteger();
    };
    EXPECT_EQ(count(snapshot), 0);
    EXPECT_EQ(count(committed), 1);
    snapshot.commit();
    snapshot.start();
    EXPECT_EQ(count(snapshot), 1);
}

// Starting an active transaction or ending an idle one is refused; a transaction destroyed
// while active rolls back; ending a transaction closes the cursors that use it.
TEST_F(FbStatementTest, TransactionRulesAndDestructorRollback)
{
    EXPECT_THROW(m_transaction.start(), EFirebirdError);
    FbTransaction idle(m_attachment);
    EXPECT_THROW(idle.commit(), EFirebirdError);
    EXPECT_THROW(idle.rollback(), EFirebirdError);

    {
        FbTransaction scoped(m_attachment);
        scoped.start();
        FbStatement insert(m_attachment, scoped);
        insert.setSql("INSERT INTO ITEMS (ID) VALUES (99)");
        insert.execute();
    }
    FbStatement query(m_attachment, m_transaction);
    query.setSql("SELECT COUNT(*) AS N FROM ITEMS WHERE ID = 99");
    query.open();
    EXPECT_EQ(query.field("N").asInteger(), 0);
    EXPECT_TRUE(query.isOpen());
    m_transaction.commit();
    EXPECT_FALSE(query.isOpen());
    EXPECT_TRUE(query.eof());
}

// Detaching ends the attachment's transactions and frees its statements, which prepare again
// after a new attach; a moved attachment keeps its transactions and statements.
TEST_F(FbStatementTest, StatementsSurviveReattachAndMove)
{
    FbStatement query(m_attachment, m_transaction);
    query.setSql("SELECT COUNT(*) AS N FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NAME");
    query.param("NAME").setText("ITEMS");
    query.open();
    EXPECT_EQ(query.field("N").asInteger(), 1);

    m_attachment.detach();
    EXPECT_FALSE(m_attachment.isConnected());
    EXPECT_FALSE(m_transaction.inTransaction());
    EXPECT_FALSE(query.isOpen());

    m_attachment.attach(s_database, TestDatabase::options());
    FbAttachment moved(std::move(m_attachment));
    EXPECT_TRUE(moved.isConnected());
    EXPECT_EQ(moved.databaseName(), s_database);
    m_transaction.start();
    query.open();
    EXPECT_EQ(query.field("N").asInteger(), 1);
    m_transaction.commit();
    moved.detach();
}

// assignText() gives what asText() gives, for every kind of column and NULL, and keeps the
// storage of the string it is given when the value fits.
TEST_F(FbStatementTest, AssignTextGivesAsTextAndKeepsTheStorage)
{
    const std::string name = "\x82\xa0\x87\x40 name";
    FbStatement insert(m_attachment, m_transaction);
    insert.setSql("INSERT INTO ITEMS (ID, NAME, CODE, AMOUNT, STAMP, ONDAY, NOTE) "
                  "VALUES (1, :NAME, 'AB', 12.5, '2024-03-31 10:20:30', '2024-01-02', :NOTE)");
    insert.param("NAME").setText(name);
    insert.param("NOTE").setText("a note");
    insert.execute();
    insert.setSql("INSERT INTO ITEMS (ID) VALUES (2)");
    insert.execute();

    FbStatement query(m_attachment, m_transaction);
    query.setSql("SELECT ID, NAME, CODE, AMOUNT, RATE, STAMP, ONDAY, NOTE FROM ITEMS WHERE ID IN (1, 2) ORDER BY ID");
    query.open();
    std::string into(64, 'x');
    for (int row = 1; row <= 2; ++row, query.next()) {
        ASSERT_FALSE(query.eof());
        for (int i = 0; i < query.fieldCount(); ++i) {
            into.assign(64, 'x');
            const char* storage = into.data();
            query.fieldAt(i).assignText(into);
            EXPECT_EQ(into, query.fieldAt(i).asText()) << "row " << row << ", " << query.fieldName(i);
            if (i == 1 || i == 2) {
                EXPECT_EQ(into.data(), storage) << query.fieldName(i);
            }
        }
    }
    query.close();
    query.setSql("SELECT NAME FROM ITEMS WHERE ID = 1");
    query.open();
    query.field("NAME").assignText(into);
    EXPECT_EQ(into, name);
}

// Rows copied out of the statement read as its fields did, after it has fetched on and from
// another thread; a blob, whose bytes are not in the row, is refused.
TEST_F(FbStatementTest, CopiedRowsReadAsTheFieldsDid)
{
    FbStatement insert(m_attachment, m_transaction);
    insert.setSql("INSERT INTO ITEMS (ID, NAME, CODE, AMOUNT, SMALLNUM, STAMP, ONDAY, NOTE) "
                  "VALUES (:ID, :NAME, 'AB', :AMOUNT, -1.25, '2024-03-31 10:20:30', '2024-01-02', 'a note')");
    insert.param("ID").setInteger(1);
    insert.param("NAME").setText("\x82\xa0\x87\x40 name");
    insert.param("AMOUNT").setCurrency(-1234567);
    insert.execute();
    insert.setSql("INSERT INTO ITEMS (ID) VALUES (2)");
    insert.execute();

    FbStatement query(m_attachment, m_transaction);
    query.setSql(
        "SELECT ID, NAME, CODE, AMOUNT, SMALLNUM, STAMP, ONDAY, NOTE FROM ITEMS WHERE ID IN (1, 2) ORDER BY ID");
    query.open();
    const FbRowFormat format(query);
    ASSERT_EQ(format.columnCount(), query.fieldCount());
    struct Read
    {
        std::vector<std::string> texts;
        std::vector<std::int64_t> integers;
        std::vector<Currency> amounts;
        TDateTime stamp = 0;
        TDateTime day = 0;
        bool operator==(const Read&) const = default;
    };
    std::vector<Read> fields;
    std::vector<std::vector<unsigned char>> rows;
    for (; !query.eof(); query.next()) {
        Read read;
        for (int i = 0; i < 7; ++i) {
            read.texts.push_back(query.fieldAt(i).asText());
        }
        for (int i : {0, 3, 4}) {
            read.integers.push_back(query.fieldAt(i).asInteger());
            read.amounts.push_back(query.fieldAt(i).asCurrency());
        }
        read.stamp = query.fieldAt(5).asDate();
        read.day = query.fieldAt(6).asDate();
        fields.push_back(read);
        rows.emplace_back();
        query.copyRow(rows.back());
        EXPECT_EQ(rows.back().size(), format.rowSize());
    }
    query.close();
    ASSERT_EQ(rows.size(), 2u);

    std::vector<Read> copies;
    std::thread([&] {
        for (const std::vector<unsigned char>& row : rows) {
            Read read;
            std::string text(64, 'x');
            for (int i = 0; i < 7; ++i) {
                format.assignText(row.data(), i, text);
                read.texts.push_back(text);
            }
            for (int i : {0, 3, 4}) {
                read.integers.push_back(format.asInteger(row.data(), i));
                read.amounts.push_back(format.asCurrency(row.data(), i));
            }
            read.stamp = format.asDate(row.data(), 5);
            read.day = format.asDate(row.data(), 6);
            copies.push_back(read);
        }
    }).join();
    EXPECT_TRUE(copies == fields);
    EXPECT_EQ(copies[0].amounts[1], -1234567);
    EXPECT_TRUE(format.isNull(rows[1].data(), 1));
    EXPECT_FALSE(format.holdsBlob(1));
    ASSERT_TRUE(format.holdsBlob(7));
    std::string note;
    EXPECT_THROW(format.assignText(rows[0].data(), 7, note), EFirebirdError);
    format.assignText(rows[1].data(), 7, note); // a NULL blob has nothing to fetch
    EXPECT_EQ(note, "");
}

// The cache an embedded attachment asks for is the one the engine gives the database it opens, and
// a later attachment of the open database shares it whatever it asks.
TEST(FbAttachmentCache, TheAttachmentThatOpensADatabaseSizesItsCache)
{
    TestDatabase folder;
    const std::string path = folder.create("cache.fdb", std::vector<std::string>{});
    const auto cachePages = [](FbAttachment& attachment) {
        FbTransaction transaction(attachment);
        transaction.start();
        FbStatement query(attachment, transaction);
        query.setSql("SELECT MON$PAGE_BUFFERS FROM MON$DATABASE");
        query.open();
        return query.fieldAt(0).asInteger();
    };
    FbConnectOptions small = TestDatabase::options();
    small.cachePages = 100;
    FbAttachment first;
    first.attach(path, small);
    EXPECT_EQ(cachePages(first), 100);
    FbAttachment second;
    second.attach(path, TestDatabase::options());
    EXPECT_EQ(cachePages(second), 100);
}

// How many statements the engine holds prepared for this attachment with a text starting so.
std::int64_t preparedInEngine(FbAttachment& attachment, const std::string& textStart)
{
    FbTransaction look(attachment);
    look.start(); // a new transaction sees a new snapshot of the monitoring tables
    FbStatement count(attachment, look);
    count.setSql("SELECT COUNT(*) AS N FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION "
                 "AND MON$SQL_TEXT STARTING WITH :TEXT");
    count.param("TEXT").setText(textStart);
    count.open();
    const std::int64_t n = count.field("N").asInteger();
    count.close();
    look.commit();
    return n;
}

// A statement made again for a text, or given back a text it had, takes the engine's statement
// prepared before instead of preparing another; two statements alive with one text each hold
// their own, and read their own rows.
TEST_F(FbStatementTest, ATextPreparedBeforeIsTakenFromTheAttachmentsCache)
{
    for (int id = 1; id <= 3; ++id) {
        insert(id, "NAME", [id](FbStatement::Parameter p) { p.setText("n" + std::to_string(id)); });
    }
    const std::string lookUp = "SELECT NAME FROM ITEMS WHERE ID = :ID";
    for (int id = 1; id <= 3; ++id) {
        FbStatement query(m_attachment, m_transaction);
        query.setSql(lookUp);
        query.param("ID").setInteger(id);
        query.open();
        EXPECT_EQ(query.field("NAME").asText(), "n" + std::to_string(id));
    }
    EXPECT_EQ(preparedInEngine(m_attachment, "SELECT NAME FROM ITEMS"), 1);

    FbStatement alternating(m_attachment, m_transaction);
    for (int round = 0; round < 3; ++round) {
        alternating.setSql("SELECT COUNT(*) AS N FROM ITEMS");
        alternating.open();
        EXPECT_EQ(alternating.field("N").asInteger(), 3 + round);
        alternating.setSql("INSERT INTO ITEMS (ID) VALUES (:ID)");
        alternating.param("ID").setInteger(10 + round);
        alternating.execute();
    }
    EXPECT_EQ(preparedInEngine(m_attachment, "SELECT COUNT(*) AS N FROM ITEMS"), 1);
    EXPECT_EQ(preparedInEngine(m_attachment, "INSERT INTO ITEMS (ID) VALUES"), 1);

    FbStatement all(m_attachment, m_transaction);
    FbStatement again(m_attachment, m_transaction);
    for (FbStatement* query : {&all, &again}) {
        query->setSql("SELECT ID FROM ITEMS WHERE ID <= 3 ORDER BY ID");
        query->open();
    }
    all.next();
    EXPECT_EQ(all.field("ID").asInteger(), 2);
    EXPECT_EQ(again.field("ID").asInteger(), 1);
    EXPECT_EQ(preparedInEngine(m_attachment, "SELECT ID FROM ITEMS WHERE"), 2);

    m_transaction.commit();
    m_attachment.detach();
    EXPECT_EQ(m_attachment.core().statementCache.size(), 0u);
    m_attachment.attach(s_database, TestDatabase::options());
    EXPECT_EQ(preparedInEngine(m_attachment, "SELECT NAME FROM ITEMS"), 0);
}

// A data definition statement first frees the idle statements, which would keep its table in
// use; a text prepared before the table went is prepared again and reports the missing table.
TEST_F(FbStatementTest, ADataDefinitionStatementFreesTheIdleStatements)
{
    FbStatement ddl(m_attachment, m_transaction);
    ddl.setSql("CREATE TABLE SCRATCH (ID INTEGER)");
    ddl.execute();
    m_transaction.commit();
    m_transaction.start();
    {
        FbStatement query(m_attachment, m_transaction);
        query.setSql("SELECT COUNT(*) AS N FROM SCRATCH");
        query.open();
        EXPECT_EQ(query.field("N").asInteger(), 0);
    }
    m_transaction.commit();
    m_transaction.start();
    ddl.setSql("DROP TABLE SCRATCH");
    ddl.execute();
    m_transaction.commit();
    m_transaction.start();
    FbStatement query(m_attachment, m_transaction);
    query.setSql("SELECT COUNT(*) AS N FROM SCRATCH");
    try {
        query.open();
        ADD_FAILURE() << "a statement on a dropped table ran";
    } catch (const EFirebirdError& error) {
        EXPECT_EQ(error.sqlCode(), -204); // table unknown
    }
}

// Idle statements of an attachment that another one replaces are freed with it; statements
// still bound to the old one refuse to run rather than reach freed handles.
TEST_F(FbStatementTest, ReplacingTheAttachmentFreesItsIdleStatements)
{
    FbStatement bound(m_attachment, m_transaction);
    {
        FbStatement query(m_attachment, m_transaction);
        query.setSql("SELECT COUNT(*) AS N FROM ITEMS");
        query.open();
        bound.setSql("SELECT COUNT(*) AS N FROM ITEMS");
        bound.open();
    }
    EXPECT_GT(m_attachment.core().statementCache.size(), 0u);
    FbAttachment replacement;
    replacement.attach(s_database, TestDatabase::options());
    m_attachment = std::move(replacement);
    EXPECT_THROW(bound.open(), EFirebirdError);
    EXPECT_EQ(m_attachment.core().statementCache.size(), 0u);
}

// A look-up by name means the first column of that name, also after a later column was read.
TEST_F(FbStatementTest, FieldsOfOneNameAreTheFirstInAnyOrderOfReading)
{
    insert(1, "NAME", [](FbStatement::Parameter p) { p.setText("a"); });
    FbStatement query(m_attachment);
    select(query, 1, "ID AS X, NAME, 7 AS Y, 8 AS X");
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(query.field("y").asInteger(), 7);
        EXPECT_EQ(query.field("x").asInteger(), 1);
        EXPECT_EQ(query.field("NAME").asText(), "a");
        EXPECT_EQ(query.field("X").asInteger(), 1);
        EXPECT_FALSE(query.fieldExists("XX"));
    }
}

TEST(FbAttachmentNames, RemoteNamesAreToldFromLocalPaths)
{
    const struct
    {
        const char* name;
        bool remote;
    } cases[] = {
        {"/var/data/vxacc.fdb", false},
        {"relative/dir/vxacc.fdb", false},
        {"vxacc.fdb", false},
        {"./odd:name.fdb", false},
        {"/data/x:y.fdb", false},
        {"C:\\data\\vxacc.fdb", false},
        {"server:/var/data/vxacc.fdb", true},
        {"localhost/3051:/data/a.fdb", true},
        {"127.0.0.1:/data/a.fdb", true},
        {"inet://server/data/a.fdb", true},
        {"[::1]:/data/a.fdb", true},
        {"server:C:\\data\\a.fdb", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FbAttachment::isRemoteName(c.name), c.remote) << c.name;
    }
}

// A machine root of the test's own for the lock-folder tests, with FIREBIRD_LOCK unset; the
// variables are put back and the folder removed afterwards. A death test's child process runs
// the test body again and finds the parent's root in the environment.
class LockFolderRoot
{
public:
    LockFolderRoot()
    {
        save("FIREBIRD_LOCK");
        save("MBRENDO_ROOT");
        if (const char* given = std::getenv("RENDO_LOCK_TEST_ROOT")) {
            m_root = given;
        } else {
            m_root = (std::filesystem::temp_directory_path() / "rendo-lock-XXXXXX").string();
            if (::mkdtemp(m_root.data()) == nullptr) {
                throw std::runtime_error("cannot make a folder for the lock-folder test");
            }
            m_parent = true;
            ::setenv("RENDO_LOCK_TEST_ROOT", m_root.c_str(), 1);
        }
        ::setenv("MBRENDO_ROOT", m_root.c_str(), 1);
        ::unsetenv("FIREBIRD_LOCK");
    }
    ~LockFolderRoot()
    {
        for (const auto& [name, value] : m_saved) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
        if (m_parent) {
            ::unsetenv("RENDO_LOCK_TEST_ROOT");
            std::error_code ec;
            std::filesystem::remove_all(m_root, ec);
        }
    }
    LockFolderRoot(const LockFolderRoot&) = delete;
    LockFolderRoot& operator=(const LockFolderRoot&) = delete;

    const std::string& path() const { return m_root; }

private:
    void save(const char* name)
    {
        const char* value = std::getenv(name);
        m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }

    std::string m_root;
    bool m_parent = false;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// Without FIREBIRD_LOCK, the lock folder is the user's own under the run folder, both 0700; a value
// already set is kept. Runs in a child process, since the variable is read once per process.
TEST(FbEnvironmentDeathTest, LockFolderIsPrivateUnlessAlreadySet)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const LockFolderRoot machine;
    const std::string& root = machine.path();
    EXPECT_EXIT(
        {
            FbEnvironment::initialize();
            struct stat info = {};
            const std::string expected = root + "/run/firebird-lock";
            struct stat run = {};
            const bool ok = FbEnvironment::lockFolder() == expected && ::stat(expected.c_str(), &info) == 0 &&
                            (info.st_mode & 0777) == 0700 && ::stat((root + "/run").c_str(), &run) == 0 &&
                            (run.st_mode & 0777) == 0700;
            std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");

    std::filesystem::remove_all(root + "/run");
    ::setenv("FIREBIRD_LOCK", (root + "/given").c_str(), 1);
    EXPECT_EXIT(
        {
            FbEnvironment::initialize();
            const bool ok = FbEnvironment::lockFolder() == root + "/given" && !std::filesystem::exists(root + "/run");
            std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// The lock tables a killed process left in the lock folder are removed before the engine starts,
// but only while no other process of ours has an engine on the folder (it holds the guard).
TEST(FbEnvironmentDeathTest, LeftoverLockTablesAreRemovedOnlyWhenNoProcessUsesThem)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const LockFolderRoot machine;
    const std::string& root = machine.path();

    const std::string folder = root + "/run/firebird-lock";
    const auto leave = [&](const std::string& name) {
        std::filesystem::create_directories(folder);
        std::filesystem::permissions(root + "/run", std::filesystem::perms::owner_all);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        std::ofstream(folder + "/" + name) << "a lock table";
    };
    // In a child process, which starts the engine's environment afresh: 0 when the file is still there.
    const auto keptByInitialize = [&folder](const std::string& name) {
        FbEnvironment::initialize();
        std::_Exit(std::filesystem::exists(folder + "/" + name) ? 0 : 1);
    };

    leave("fb_lock_left");
    EXPECT_EXIT(keptByInitialize("fb_lock_left"), testing::ExitedWithCode(1), "") << "a leftover stays";

    // Another process's engine runs on the folder: what is there is its own.
    leave("fb_lock_live");
    const int guard = ::open((root + "/run/firebird-lock.guard").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(guard, 0);
    ASSERT_EQ(::flock(guard, LOCK_SH), 0);
    EXPECT_EXIT(keptByInitialize("fb_lock_live"), testing::ExitedWithCode(0), "") << "a live table removed";
    ::close(guard);
}

// Shutting the engine down twice, with an attachment still open, is harmless, and the
// attachment's destructor afterwards does not throw or crash.
TEST(FbEnvironmentDeathTest, ShutdownTwiceWithAnOpenAttachment)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TestDatabase folder;
            const std::string path = folder.create("shut.fdb");
            {
                FbAttachment attachment;
                attachment.attach(path, TestDatabase::options());
                FbTransaction transaction(attachment);
                transaction.start();
                FbEnvironment::shutdown();
                FbEnvironment::shutdown();
            }
            std::exit(FbEnvironment::isShutDown() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace rendo
