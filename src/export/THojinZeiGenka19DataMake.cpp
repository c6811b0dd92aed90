#include "THojinZeiGenka19DataMake.h"

#include "AssetRegisterCatalog.h"
#include "ScheduleLayouts.h"
#include "ScheduleRows.h"
#include "data/DbErrorLog.h"
#include "data/TDM.h"
#include "data/firebird/FbError.h"
#include "data/firebird/FbRowFormat.h"
#include "data/firebird/FbStatement.h"
#include "data/firebird/TransactionScope.h"
#include "export/EDataExportError.h"
#include "export/ScheduleReview.h"
#include "export/XmlSaveError.h"
#include "util/Cp932.h"
#include "util/MessageService.h"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace rendo {
namespace {

constexpr int kMissingAcquisitionDate = 4;
constexpr int kRowOverflow = 5;
constexpr int kRowFailed = 6;
constexpr std::size_t kProgressEvery = 4096;
// Rows read ahead of the writer: enough to ride out a stall of either side, few enough to stay small.
constexpr std::size_t kQueueRows = 1024;
constexpr std::size_t kWakeBatch = 128;
constexpr std::size_t kHandOverBatch = 64;

// The asset a failed row belongs to, as the operator finds it in the register.
QString AssetLine(const TSisanRec& asset)
{
    const QString kanri = asset.KANRI.empty() ? QStringLiteral("なし") : FromCp932(asset.KANRI);
    return QStringLiteral("管理番号 %1 「%2」").arg(kanri, FromCp932(asset.MEISYOU));
}

// The message of a failed read, as it is shown; a lost connection is kept for the report after it.
QString FailureText(const std::exception& error, std::optional<EFirebirdError>& lostError)
{
    if (const auto* database = dynamic_cast<const EFirebirdError*>(&error)) {
        if (database->isConnectionLost()) {
            lostError = *database;
        }
        return QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽ ｴﾗｰ\r") + database->messageText() + QStringLiteral("\r\r");
    }
    if (const auto* data = dynamic_cast<const EDataExportError*>(&error)) {
        return QStringLiteral("例外エラー\r") + data->message() + QStringLiteral("\r\r");
    }
    return QStringLiteral("例外エラー\r") + QString::fromUtf8(error.what()) + QStringLiteral("\r\r");
}

enum class ColumnType
{
    Text,
    Integer,
    Currency, // held in the same int64_t as an integer, read scaled
    Date,
};

// A column of the query and the field of TSisanRec it fills.
struct ColumnSpec
{
    std::string_view name;
    ColumnType type;
    std::string TSisanRec::*text = nullptr;
    std::int64_t TSisanRec::*number = nullptr; // Integer and Currency
    TDateTime TSisanRec::*date = nullptr;
    bool optional = false; // absent in registers of an older layout
};

ColumnSpec Text(std::string_view name, std::string TSisanRec::*member)
{
    return {name, ColumnType::Text, member, nullptr, nullptr};
}
ColumnSpec Integer(std::string_view name, std::int64_t TSisanRec::*member, bool optional = false)
{
    return {name, ColumnType::Integer, nullptr, member, nullptr, optional};
}
ColumnSpec Money(std::string_view name, Currency TSisanRec::*member)
{
    return {name, ColumnType::Currency, nullptr, member, nullptr};
}
ColumnSpec Date(std::string_view name, TDateTime TSisanRec::*member)
{
    return {name, ColumnType::Date, nullptr, nullptr, member};
}

const ColumnSpec kKANRI = Text("KANRI", &TSisanRec::KANRI);
const ColumnSpec kMEISYOU = Text("MEISYOU", &TSisanRec::MEISYOU);
const ColumnSpec kSYUTODATE = Date("SYUTODATE", &TSisanRec::SYUTODATE);
const ColumnSpec kTAIYOUYY = Integer("TAIYOUYY", &TSisanRec::TAIYOUYY);
const ColumnSpec kSYUTOKIN = Money("SYUTOKIN", &TSisanRec::SYUTOKIN);
const ColumnSpec kKISOKIN = Money("KISOKIN", &TSisanRec::KISOKIN);
const ColumnSpec kSYOURITU = Money("SYOURITU", &TSisanRec::SYOURITU);
const ColumnSpec kFUTUSYOUKIN = Money("FUTUSYOUKIN", &TSisanRec::FUTUSYOUKIN);
const ColumnSpec kWARISYOUKIN = Money("WARISYOUKIN", &TSisanRec::WARISYOUKIN);
const ColumnSpec kSYOUKINKEI = Money("SYOUKINKEI", &TSisanRec::SYOUKINKEI);
const ColumnSpec kMATUMISYOUKIN = Money("MATUMISYOUKIN", &TSisanRec::MATUMISYOUKIN);
const ColumnSpec kSYOUKIKANSTR = Integer("SYOUKIKANSTR", &TSisanRec::SYOUKIKANSTR);
const ColumnSpec kSYOUKIKANEND = Integer("SYOUKIKANEND", &TSisanRec::SYOUKIKANEND);
const ColumnSpec kKAITEI = Money("KAITEISYUTOKUKAGAKU", &TSisanRec::KAITEISYUTOKUKAGAKU);
const ColumnSpec kKAITEI_INPUT = Money("KAITEISYUTOKUKAGAKU_INPUT", &TSisanRec::KAITEISYUTOKUKAGAKU_INPUT);
const ColumnSpec kISINP = Integer("ISINPKAITEISYUTOKUKAGAKU", &TSisanRec::ISINPKAITEISYUTOKUKAGAKU);
const ColumnSpec kTEIRITU250 = Integer("TEIRITU250", &TSisanRec::TEIRITU250, true);
const ColumnSpec kTEIRITU200 = Integer("TEIRITU200", &TSisanRec::TEIRITU200, true);
const ColumnSpec kCHOSEI = Money("SYUTOKUKAGAKUCHOSEI", &TSisanRec::SYUTOKUKAGAKUCHOSEI);
const ColumnSpec kZANKA = Money("ZANKAHOSYOUGAKU", &TSisanRec::ZANKAHOSYOUGAKU);

} // namespace

// The columns a loader reads, named in its query in this order with the account code last, and
// bound once per query so that a row reads them by position. The account name comes from the
// chart read beforehand, where the query once joined it on every row. A row is read from a copy
// of the statement's row buffer, on whichever thread takes it, unless a column is a blob, whose
// bytes only the statement can fetch: such a register is read through the statement.
class THojinZeiGenka19DataMake::SisanReader
{
public:
    // The select list for the columns the register has: an absent optional column is left out
    // (it keeps the 0 of a fresh record). An absent required one throws; a register that does
    // not exist at all is left to the engine to name.
    static std::string SelectList(const std::vector<ColumnSpec>& columns, const AssetRegisterCatalog& catalog)
    {
        std::string list;
        for (const ColumnSpec& column : columns) {
            if (!Selected(column, catalog)) {
                continue;
            }
            if (catalog.HasColumns() && !catalog.HasColumn(column.name)) {
                throw EFirebirdError::clientError("no field " + std::string(column.name) + " in the asset register");
            }
            list.append("KS.").append(column.name).append(",");
        }
        return list + "KS.KCODE";
    }

    // After open(): binds the columns SelectList named, in its order.
    SisanReader(FbStatement& query, const std::vector<ColumnSpec>& columns, const AssetRegisterCatalog& catalog)
        : m_query(query), m_catalog(catalog), m_format(query), m_code(m_format.columnCount() - 1)
    {
        int position = 0;
        for (const ColumnSpec& column : columns) {
            if (Selected(column, catalog)) {
                m_readsCopies = m_readsCopies && !m_format.holdsBlob(position);
                m_bound.push_back({&column, position++});
            }
        }
    }

    bool ReadsCopies() const { return m_readsCopies; }

    // A copied row into asset, whose buffers are reused; false, the asset left part-read, when
    // the chart has no such account code or the code is NULL: the asset is left out, as the join
    // left it out. Not for two threads at once.
    bool Read(const unsigned char* row, TSisanRec& asset)
    {
        struct Copy
        {
            const FbRowFormat& format;
            const unsigned char* row;
            bool isNull(int i) const { return format.isNull(row, i); }
            void text(int i, std::string& into) const { format.assignText(row, i, into); }
            std::int64_t integer(int i) const { return format.asInteger(row, i); }
            Currency currency(int i) const { return format.asCurrency(row, i); }
            TDateTime date(int i) const { return format.asDate(row, i); }
        };
        return fill(Copy{m_format, row}, asset);
    }

    // The same from the statement's current row, on the statement's thread.
    bool ReadCurrent(TSisanRec& asset)
    {
        struct Current
        {
            FbStatement& query;
            bool isNull(int i) const { return query.fieldAt(i).isNull(); }
            void text(int i, std::string& into) const { into = query.fieldAt(i).asText(); }
            std::int64_t integer(int i) const { return query.fieldAt(i).asInteger(); }
            Currency currency(int i) const { return query.fieldAt(i).asCurrency(); }
            TDateTime date(int i) const { return query.fieldAt(i).asDate(); }
        };
        return fill(Current{m_query}, asset);
    }

private:
    static bool Selected(const ColumnSpec& column, const AssetRegisterCatalog& catalog)
    {
        return !column.optional || !catalog.HasColumns() || catalog.HasColumn(column.name);
    }

    template <class Source>
    bool fill(const Source& source, TSisanRec& asset)
    {
        if (source.isNull(m_code)) {
            return false;
        }
        source.text(m_code, m_codeText);
        const std::string* accountName = m_catalog.AccountName(m_codeText);
        if (accountName == nullptr) {
            return false;
        }
        asset.KNAME = *accountName;
        for (const Bound& bound : m_bound) {
            const ColumnSpec& column = *bound.column;
            switch (column.type) {
            case ColumnType::Text:
                source.text(bound.index, asset.*column.text);
                break;
            case ColumnType::Integer:
                asset.*column.number = source.integer(bound.index);
                break;
            case ColumnType::Currency:
                asset.*column.number = source.currency(bound.index);
                break;
            case ColumnType::Date:
                asset.*column.date = source.date(bound.index);
                break;
            }
        }
        return true;
    }

    struct Bound
    {
        const ColumnSpec* column;
        int index;
    };
    FbStatement& m_query;
    const AssetRegisterCatalog& m_catalog;
    FbRowFormat m_format;
    int m_code;
    std::vector<Bound> m_bound;
    bool m_readsCopies = true;
    std::string m_codeText;
};

namespace {

// Leaves the shared query closed, also when a loader ends by an exception.
class QueryCloser
{
public:
    explicit QueryCloser(FbStatement& query) : m_query(query) {}
    ~QueryCloser() { m_query.close(); }
    QueryCloser(const QueryCloser&) = delete;
    QueryCloser& operator=(const QueryCloser&) = delete;

private:
    FbStatement& m_query;
};

} // namespace

struct THojinZeiGenka19DataMake::LoaderPlan
{
    std::vector<std::string> methodLines;
    std::vector<ColumnSpec> columns;
    bool checksAcquisitionDate;
    bool fiscalYearParameters; // KIKAN1, KIKAN2
};

// The rows between the reading thread and the writing one: a ring of slots whose buffers are
// reused, the reader waiting while all are full and the writer while all are empty. The reader
// only copies each row's buffer out of the statement; the writer reads the row's values from
// it, makes the schedule row and writes it, so that the statement's thread does no more than it
// must. A slot that ends a loader carries the loader's kind and no row.
struct THojinZeiGenka19DataMake::RowQueue
{
    struct Slot
    {
        int kind = 0;
        bool endsLoader = false;
        // A register read through its statement (a blob column) comes as its asset, already
        // read, known account only; any other as its row buffer, read by SisanReader::Read.
        bool read = false;
        std::vector<unsigned char> row;
        TSisanRec asset;
    };
    // Raised in the reader when the writer has given up.
    struct Cancelled
    {
    };

    explicit RowQueue(std::size_t size) : m_slots(size) {}

    // The reader's next slot, once one is free. Slots are claimed and handed over in batches, so
    // that the two threads meet at the lock once a batch and not twice a row.
    Slot& FreeSlot(int kind, bool endsLoader = false)
    {
        if (m_readerFree == 0) {
            std::unique_lock lock(m_mutex);
            publish();
            if (m_count == m_slots.size() && !m_cancelled) {
                m_readerWaits = true;
                m_changed.wait(lock, [this] { return m_count <= m_slots.size() / 2 || m_cancelled; });
                m_readerWaits = false;
            }
            if (m_cancelled) {
                throw Cancelled();
            }
            m_readerFree = m_slots.size() - m_count;
        }
        Slot& slot = m_slots[m_tail];
        slot.kind = kind;
        slot.endsLoader = endsLoader;
        slot.read = false;
        return slot;
    }
    // The slot FreeSlot gave is filled; the writer sees it with the rest of its batch.
    void Post()
    {
        m_tail = (m_tail + 1) % m_slots.size();
        --m_readerFree;
        if (++m_readerFilled == kHandOverBatch) {
            const std::lock_guard lock(m_mutex);
            publish();
            if (m_cancelled) {
                throw Cancelled();
            }
        }
    }
    void Finish(std::exception_ptr failure)
    {
        const std::lock_guard lock(m_mutex);
        publish();
        m_done = true;
        m_failure = std::move(failure);
        m_changed.notify_all();
    }
    // The writer's next slot; null when the reader has finished and every slot was taken.
    const Slot* NextRow()
    {
        if (m_writerReady == 0) {
            std::unique_lock lock(m_mutex);
            m_count -= m_writerTaken;
            m_writerTaken = 0;
            if (m_count <= m_slots.size() / 2 && m_readerWaits) {
                m_changed.notify_all();
            }
            if (m_count == 0 && !m_done) {
                m_writerWaits = true;
                m_changed.wait(lock, [this] { return m_count >= kWakeBatch || m_done; });
                m_writerWaits = false;
            }
            m_writerReady = m_count;
        }
        return m_writerReady > 0 ? &m_slots[m_head] : nullptr;
    }
    void Release()
    {
        m_head = (m_head + 1) % m_slots.size();
        --m_writerReady;
        ++m_writerTaken;
    }
    void Cancel()
    {
        const std::lock_guard lock(m_mutex);
        m_cancelled = true;
        m_changed.notify_all();
    }
    // After the reader has ended: what ended it, if it failed.
    void RethrowFailure() const
    {
        if (m_failure) {
            std::rethrow_exception(m_failure);
        }
    }

private:
    // Under the lock: the reader's filled slots become the writer's, who is woken for a batch.
    void publish()
    {
        m_count += m_readerFilled;
        m_readerFilled = 0;
        if (m_count >= kWakeBatch && m_writerWaits) {
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Slot> m_slots;
    // Under the lock: the slots filled and handed over, not yet given back.
    std::size_t m_count = 0;
    bool m_done = false;
    bool m_cancelled = false;
    bool m_readerWaits = false;
    bool m_writerWaits = false;
    std::exception_ptr m_failure;
    // The reader's own: its next slot, the slots it knows to be free, those filled since it last
    // handed over.
    std::size_t m_tail = 0;
    std::size_t m_readerFree = 0;
    std::size_t m_readerFilled = 0;
    // The writer's own: its next slot, the slots it was handed and has not taken, those taken
    // since it last gave some back.
    std::size_t m_head = 0;
    std::size_t m_writerReady = 0;
    std::size_t m_writerTaken = 0;
};

THojinZeiGenka19DataMake::THojinZeiGenka19DataMake() : THojinZeiGenka19DataMake(TGenkaKikanRec::FromAccInfo()) {}

THojinZeiGenka19DataMake::THojinZeiGenka19DataMake(const TGenkaKikanRec& kikan)
    : m_kikan(kikan), m_schedules{TGenkaSchedule(ScheduleLayout(1)), TGenkaSchedule(ScheduleLayout(2)),
                                  TGenkaSchedule(ScheduleLayout(3)), TGenkaSchedule(ScheduleLayout(4)),
                                  TGenkaSchedule(ScheduleLayout(5)), TGenkaSchedule(ScheduleLayout(6))}
{
}

THojinZeiGenka19DataMake::~THojinZeiGenka19DataMake() = default;

std::string THojinZeiGenka19DataMake::FormCode(int kind) const
{
    return std::string(ScheduleLayout(kind).FormCode);
}

std::string THojinZeiGenka19DataMake::RowElementName(int kind, int variant) const
{
    const TScheduleLayout& layout = ScheduleLayout(kind);
    return std::string(variant == 0 ? layout.RowElement : layout.ExtraElement);
}

const TGenkaSchedule& THojinZeiGenka19DataMake::Schedule(int kind) const
{
    return m_schedules.at(static_cast<std::size_t>(kind - 1));
}

TGenkaSchedule& THojinZeiGenka19DataMake::schedule(int kind)
{
    return m_schedules.at(static_cast<std::size_t>(kind - 1));
}

void THojinZeiGenka19DataMake::clearSchedules()
{
    for (TGenkaSchedule& each : m_schedules) {
        each.Clear();
    }
    m_ikkatuTouki.clear();
    m_ikkatuKisokinSum = 0;
    m_ikkatuRows = 0;
    if (m_review) {
        m_review->Clear();
    }
}

int THojinZeiGenka19DataMake::MakeData(TXmlSaveDoc& document)
{
    // The document is written only within this call.
    struct DocumentScope
    {
        THojinZeiGenka19DataMake& builder;
        ~DocumentScope() { builder.m_document = nullptr; }
    } scope{*this};
    m_document = &document;
    if (LoadSchedules() != kStatusFailed && !m_data) {
        m_data = document.AddNode(TXmlSaveDoc::Element(), "DATA");
    }
    return m_status;
}

int THojinZeiGenka19DataMake::LoadSchedules()
{
    QString shown;
    std::optional<EFirebirdError> lostError;
    if (readSchedules(shown, lostError) != kStatusFailed) {
        return m_status;
    }
    ShowMessage(MessageKind::Error, shown, mbOK);
    if (lostError) {
        // Nothing more can be done through the server: the closing message, and the end.
        ReportDbError(*lostError, "THojinZeiGenka19DataMake.LoadSchedules", QString());
    }
    return m_status;
}

int THojinZeiGenka19DataMake::ReadSchedules(QString& failureText)
{
    std::optional<EFirebirdError> lostError;
    failureText.clear();
    return readSchedules(failureText, lostError);
}

int THojinZeiGenka19DataMake::readSchedules(QString& shown, std::optional<EFirebirdError>& lostError)
{
    m_status = kStatusNoAsset;
    m_rowsRead = 0;
    m_catalog.Clear();
    m_assetKind = 0;
    clearSchedules();
    m_data = TXmlSaveDoc::Element();
    m_formKind = 0;
    TDM& dm = DM();
    std::optional<TransactionScope> scope;
    try {
        scope.emplace(dm.IBTransactionDAT);
        if (m_rowTotal) {
            m_rowTotal(CountRows());
        }
        if (m_document) {
            readAndWrite();
        } else {
            runLoaders();
        }
        scope->commit();
        if (m_progress) {
            m_progress(m_rowsRead);
        }
        return m_status;
    } catch (const std::exception& error) {
        // The data set is only read: the transaction started here ends by a commit on failure too.
        if (scope) {
            scope->commitQuietly();
        }
        clearSchedules();
        m_status = kStatusFailed;
        // Asked to stop, or the file could not be written: no message, nothing kept; the
        // caller says why.
        if (dynamic_cast<const ExportStopped*>(&error) || dynamic_cast<const XmlSaveError*>(&error)) {
            throw;
        }
        shown = FailureText(error, lostError);
    }
    return m_status;
}

void THojinZeiGenka19DataMake::runLoaders()
{
    for (const auto load : {&THojinZeiGenka19DataMake::LoadTeigaku, &THojinZeiGenka19DataMake::LoadTeiritu,
                            &THojinZeiGenka19DataMake::LoadLease, &THojinZeiGenka19DataMake::LoadKintou,
                            &THojinZeiGenka19DataMake::LoadShougaku, &THojinZeiGenka19DataMake::LoadIkkatu}) {
        (this->*load)();
    }
}

void THojinZeiGenka19DataMake::readAndWrite()
{
    RowQueue queue(kQueueRows);
    m_queue = &queue;
    std::thread reader([this, &queue] {
        std::exception_ptr failure;
        try {
            runLoaders();
        } catch (const RowQueue::Cancelled&) {
            // The writer has failed or was asked to stop; it says why.
        } catch (...) {
            failure = std::current_exception();
        }
        queue.Finish(failure);
    });
    try {
        while (const RowQueue::Slot* slot = queue.NextRow()) {
            if (slot->endsLoader) {
                finishLoader(slot->kind);
            } else {
                ExportStopped::ThrowIfRequested(m_stopCheck);
                if (slot->read) {
                    takeAsset(slot->kind, slot->asset);
                } else {
                    takeCopiedRow(slot->kind, slot->row);
                }
            }
            queue.Release();
        }
    } catch (...) {
        queue.Cancel();
        reader.join();
        m_queue = nullptr;
        throw;
    }
    reader.join();
    m_queue = nullptr;
    queue.RethrowFailure();
}

void THojinZeiGenka19DataMake::runLoader(int kind)
{
    const LoaderPlan& plan = Plan(kind);
    FbStatement& query = DM().IBQACC1;
    QueryCloser closer(query);
    if (!m_catalog.IsRead()) {
        m_catalog.Read(query);
    }
    query.close();
    query.clearSql();
    query.addSql("SELECT " + SisanReader::SelectList(plan.columns, m_catalog) + " FROM KS_SISAN KS");
    for (const std::string& line : plan.methodLines) {
        query.addSql(line);
    }
    query.addSql("ORDER BY KS.KANRI,KS.REC");
    if (plan.fiscalYearParameters) {
        query.param("KIKAN1").setDate(m_kikan.Kishu);
        query.param("KIKAN2").setDate(m_kikan.Kimatu);
    }
    query.open();
    std::unique_ptr<SisanReader>& reader = m_readers.at(static_cast<std::size_t>(kind - 1));
    reader = std::make_unique<SisanReader>(query, plan.columns, m_catalog);
    for (; !query.eof(); query.next()) {
        if (!m_queue) {
            ExportStopped::ThrowIfRequested(m_stopCheck);
            if (reader->ReadsCopies()) {
                query.copyRow(m_row);
                takeCopiedRow(kind, m_row);
            } else {
                resetAsset(kind);
                if (reader->ReadCurrent(m_asset)) {
                    takeAsset(kind, m_asset);
                }
            }
        } else if (reader->ReadsCopies()) {
            query.copyRow(m_queue->FreeSlot(kind).row);
            m_queue->Post();
        } else {
            RowQueue::Slot& slot = m_queue->FreeSlot(kind);
            slot.asset = TSisanRec();
            slot.read = reader->ReadCurrent(slot.asset);
            if (slot.read) {
                m_queue->Post();
            }
        }
    }
    query.close();
    if (m_queue) {
        m_queue->FreeSlot(kind, true);
        m_queue->Post();
    } else {
        finishLoader(kind);
    }
}

std::size_t THojinZeiGenka19DataMake::CountRows()
{
    FbStatement& query = DM().IBQACC1;
    QueryCloser closer(query);
    query.close();
    query.clearSql();
    // The loaders' joins and conditions in one: the small-amount assets only within the year.
    query.addSql("SELECT COUNT(*) FROM KS_SISAN KS");
    query.addSql("INNER JOIN KAMOKUMST K ON (KS.KCODE=K.KCODE)");
    query.addSql("WHERE KS.GSHOUHOU IN (1,2,3,4,6)");
    query.addSql("OR (KS.GSHOUHOU=5 AND KS.SYUTODATE>=:KIKAN1 AND KS.SYUTODATE<=:KIKAN2)");
    query.param("KIKAN1").setDate(m_kikan.Kishu);
    query.param("KIKAN2").setDate(m_kikan.Kimatu);
    query.open();
    return query.eof() ? 0 : static_cast<std::size_t>(query.fieldAt(0).asInteger());
}

void THojinZeiGenka19DataMake::resetAsset(int kind)
{
    // Every loader starts from a fresh record, so that a column it does not read is 0.
    if (m_assetKind != kind) {
        m_asset = TSisanRec();
        m_assetKind = kind;
    }
}

void THojinZeiGenka19DataMake::takeCopiedRow(int kind, const std::vector<unsigned char>& row)
{
    resetAsset(kind);
    if (m_readers.at(static_cast<std::size_t>(kind - 1))->Read(row.data(), m_asset)) {
        takeAsset(kind, m_asset);
    }
}

void THojinZeiGenka19DataMake::takeAsset(int kind, const TSisanRec& asset)
{
    makeOneRow(kind, asset, m_values);
    takeRow(kind, asset, m_values);
    m_status = kStatusRows;
}

void THojinZeiGenka19DataMake::makeOneRow(int kind, const TSisanRec& asset, std::vector<std::string>& values)
{
    try {
        if (Plan(kind).checksAcquisitionDate && asset.SYUTODATE == 0) {
            throw EDataExportError(QStringLiteral("取得年月が設定されていません。"), kMissingAcquisitionDate);
        }
        makeRow(kind, asset, values);
    } catch (const EDataExportError& error) {
        throw EDataExportError(error.message() + QStringLiteral("\r") + AssetLine(asset), error.code(), error.detail());
    } catch (const std::overflow_error&) {
        throw EDataExportError(QStringLiteral("金額が大きすぎて計算できません。\r") + AssetLine(asset), kRowOverflow);
    } catch (const std::exception& error) {
        // Whatever else failed in the row, the operator is told which asset to look at.
        throw EDataExportError(QString::fromUtf8(error.what()) + QStringLiteral("\r") + AssetLine(asset), kRowFailed);
    }
}

void THojinZeiGenka19DataMake::makeRow(int kind, const TSisanRec& asset, std::vector<std::string>& values)
{
    switch (kind) {
    case kKindTeigaku:
        MakeTeigakuRow(asset, m_kikan, values);
        break;
    case kKindTeiritu:
        MakeTeirituRow(asset, m_kikan, values);
        break;
    case kKindLease:
        MakeLeaseRow(asset, values);
        break;
    case kKindKintou:
        MakeKintouRow(asset, values);
        break;
    case kKindShougaku:
        MakeShougakuRow(asset, values);
        break;
    default:
        MakeIkkatuRow(asset, values);
        m_ikkatuKisokinSum += asset.KISOKIN;
        ++m_ikkatuRows;
        break;
    }
}

void THojinZeiGenka19DataMake::takeRow(int kind, const TSisanRec& asset, const std::vector<std::string>& values)
{
    if (m_document) {
        writeRow(kind, values);
    } else if (m_keepRows) {
        schedule(kind).AddRow(values);
    }
    if (m_review) {
        m_review->Add(kind, asset, values);
    }
    if (m_progress && ++m_rowsRead % kProgressEvery == 0) {
        m_progress(m_rowsRead);
    }
}

void THojinZeiGenka19DataMake::finishLoader(int kind)
{
    if (kind == kKindIkkatu && m_ikkatuRows != 0) {
        MakeIkkatuTouki(m_ikkatuKisokinSum, m_kikan, m_ikkatuTouki);
    }
    endForm();
}

const THojinZeiGenka19DataMake::LoaderPlan& THojinZeiGenka19DataMake::Plan(int kind)
{
    static const std::array<LoaderPlan, 6> kPlans{{
        {{"WHERE KS.GSHOUHOU=1"},
         {kKANRI, kMEISYOU, kSYUTODATE, kTAIYOUYY, kSYUTOKIN, kKISOKIN, kSYOURITU, kFUTUSYOUKIN, kWARISYOUKIN,
          kSYOUKINKEI, kMATUMISYOUKIN, kSYOUKIKANSTR, kSYOUKIKANEND},
         true,
         false},
        {{"WHERE KS.GSHOUHOU=2"},
         {kKANRI, kMEISYOU, kSYUTODATE, kTAIYOUYY, kSYUTOKIN, kKISOKIN, kSYOURITU, kFUTUSYOUKIN, kWARISYOUKIN,
          kSYOUKINKEI, kMATUMISYOUKIN, kSYOUKIKANSTR, kSYOUKIKANEND, kKAITEI, kKAITEI_INPUT, kISINP, kTEIRITU250,
          kTEIRITU200, kCHOSEI},
         true,
         false},
        {{"WHERE KS.GSHOUHOU=6"},
         {kKANRI, kMEISYOU, kSYUTODATE, kTAIYOUYY, kSYUTOKIN, kZANKA, kFUTUSYOUKIN, kSYOUKIKANSTR, kSYOUKIKANEND},
         true,
         false},
        {{"WHERE KS.GSHOUHOU=3"},
         {kKANRI, kMEISYOU, kSYUTODATE, kTAIYOUYY, kKISOKIN, kSYOUKINKEI, kSYOUKIKANSTR, kSYOUKIKANEND},
         true,
         false},
        {{"WHERE (KS.GSHOUHOU=5)", "AND (KS.SYUTODATE>=:KIKAN1 AND KS.SYUTODATE<=:KIKAN2)"},
         {kKANRI, kMEISYOU, kSYUTODATE, kTAIYOUYY, kSYUTOKIN},
         true,
         true},
        {{"WHERE KS.GSHOUHOU=4"},
         {kKANRI, kMEISYOU, kSYUTODATE, kTAIYOUYY, kKISOKIN, kSYOUKINKEI, kSYOUKIKANSTR, kSYOUKIKANEND},
         false,
         false},
    }};
    return kPlans.at(static_cast<std::size_t>(kind - 1));
}

void THojinZeiGenka19DataMake::LoadTeigaku()
{
    runLoader(kKindTeigaku);
}

void THojinZeiGenka19DataMake::LoadTeiritu()
{
    runLoader(kKindTeiritu);
}

void THojinZeiGenka19DataMake::LoadLease()
{
    runLoader(kKindLease);
}

void THojinZeiGenka19DataMake::LoadKintou()
{
    runLoader(kKindKintou);
}

void THojinZeiGenka19DataMake::LoadShougaku()
{
    runLoader(kKindShougaku);
}

void THojinZeiGenka19DataMake::LoadIkkatu()
{
    runLoader(kKindIkkatu);
}

void THojinZeiGenka19DataMake::writeRow(int kind, const std::vector<std::string>& values)
{
    if (m_formKind != kind) {
        if (!m_data) {
            m_data = m_document->AddNode(TXmlSaveDoc::Element(), "DATA");
        }
        m_form = m_document->AddNode(m_data, FormCode(kind));
        m_rowElement = RowElementName(kind, 0);
        m_items.emplace(ScheduleLayout(kind).Items);
        m_formKind = kind;
        m_formRows = 0;
    }
    const TXmlSaveDoc::Element line = m_document->AddNode(m_form, m_rowElement, "line", std::to_string(++m_formRows));
    m_views.assign(values.begin(), values.end());
    m_document->AddTextNodes(line, *m_items, m_views);
}

void THojinZeiGenka19DataMake::endForm()
{
    const int kind = m_formKind;
    m_formKind = 0;
    if (!m_document || kind == 0) {
        return;
    }
    const TScheduleLayout& layout = ScheduleLayout(kind);
    if (layout.ExtraElement.empty()) {
        return;
    }
    const TXmlSaveDoc::Element extra = m_document->AddNode(m_form, RowElementName(kind, 1));
    for (std::size_t item = 0; item < layout.ExtraItems.size(); ++item) {
        // The lease remarks stay empty; the lump-sum element holds the period totals.
        const std::string_view value =
            kind == kKindIkkatu && item < m_ikkatuTouki.size() ? std::string_view(m_ikkatuTouki[item]) : "";
        m_document->AddTextNode(extra, layout.ExtraItems[item], value);
    }
}

} // namespace rendo
