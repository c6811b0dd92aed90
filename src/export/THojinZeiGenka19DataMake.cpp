#include "THojinZeiGenka19DataMake.h"

#include "AssetRegisterCatalog.h"
#include "ScheduleLayouts.h"
#include "ScheduleRows.h"
#include "data/DbErrorLog.h"
#include "data/TDM.h"
#include "data/firebird/FbError.h"
#include "data/firebird/FbStatement.h"
#include "data/firebird/TransactionScope.h"
#include "export/EDataExportError.h"
#include "export/ScheduleReview.h"
#include "export/XmlSaveError.h"
#include "util/Cp932.h"
#include "util/MessageService.h"

#include <condition_variable>
#include <exception>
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

// The columns a loader reads, named in its query in this order with the account code last, and
// bound once per query so that a row reads them by position. The account name comes from the
// chart read beforehand, where the query once joined it on every row.
class SisanReader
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
        : m_catalog(catalog), m_code(query.fieldAt(query.fieldCount() - 1))
    {
        int position = 0;
        for (const ColumnSpec& column : columns) {
            if (Selected(column, catalog)) {
                m_bound.push_back({&column, query.fieldAt(position++)});
            }
        }
    }

    // The account name of the current row's asset; nullptr when the chart has no such code, or
    // the code is NULL: the asset is left out, as the join left it out.
    const std::string* accountName() const
    {
        return m_code.isNull() ? nullptr : m_catalog.AccountName(m_code.asText());
    }

    // The current row into asset, whose buffers are reused.
    void read(TSisanRec& asset, const std::string& accountName) const
    {
        asset.KNAME = accountName;
        for (const Bound& bound : m_bound) {
            const ColumnSpec& column = *bound.column;
            switch (column.type) {
            case ColumnType::Text:
                asset.*column.text = bound.field.asText();
                break;
            case ColumnType::Integer:
                asset.*column.number = bound.field.asInteger();
                break;
            case ColumnType::Currency:
                asset.*column.number = bound.field.asCurrency();
                break;
            case ColumnType::Date:
                asset.*column.date = bound.field.asDate();
                break;
            }
        }
    }

private:
    static bool Selected(const ColumnSpec& column, const AssetRegisterCatalog& catalog)
    {
        return !column.optional || !catalog.HasColumns() || catalog.HasColumn(column.name);
    }

    struct Bound
    {
        const ColumnSpec* column;
        FbStatement::Field field;
    };
    const AssetRegisterCatalog& m_catalog;
    FbStatement::Field m_code;
    std::vector<Bound> m_bound;
};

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
    int kind;
    std::vector<std::string> methodLines;
    std::vector<ColumnSpec> columns;
    bool checksAcquisitionDate;
    bool fiscalYearParameters; // KIKAN1, KIKAN2
};

// The rows between the reading thread and the writing one: a ring of slots whose buffers are
// reused, the reader waiting while all are full and the writer while all are empty. A slot of kind
// 0 ends a loader's form.
struct THojinZeiGenka19DataMake::RowQueue
{
    struct Slot
    {
        int kind = 0;
        TSisanRec asset;
        std::vector<std::string> values;
    };
    // Raised in the reader when the writer has given up.
    struct Cancelled
    {
    };

    explicit RowQueue(std::size_t size) : m_slots(size) {}

    // The reader's next slot, once one is free; for a new kind the asset starts fresh, so that a
    // column the loader does not read is 0, as in a fresh record.
    Slot& FreeSlot(int kind)
    {
        std::unique_lock lock(m_mutex);
        if (m_count == m_slots.size() && !m_cancelled) {
            m_readerWaits = true;
            m_changed.wait(lock, [this] { return m_count <= m_slots.size() / 2 || m_cancelled; });
            m_readerWaits = false;
        }
        if (m_cancelled) {
            throw Cancelled();
        }
        Slot& slot = m_slots[(m_head + m_count) % m_slots.size()];
        if (slot.kind != kind) {
            slot.asset = TSisanRec();
        }
        slot.kind = kind;
        return slot;
    }
    void Post()
    {
        const std::lock_guard lock(m_mutex);
        // The writer is woken for a batch, not for every row.
        if (++m_count >= kWakeBatch && m_writerWaits) {
            m_changed.notify_all();
        }
    }
    void Finish(std::exception_ptr failure)
    {
        const std::lock_guard lock(m_mutex);
        m_done = true;
        m_failure = std::move(failure);
        m_changed.notify_all();
    }
    // The writer's next slot; null when the reader has finished and every slot was taken.
    const Slot* NextRow()
    {
        std::unique_lock lock(m_mutex);
        if (m_count == 0 && !m_done) {
            m_writerWaits = true;
            m_changed.wait(lock, [this] { return m_count >= kWakeBatch || m_done; });
            m_writerWaits = false;
        }
        return m_count > 0 ? &m_slots[m_head] : nullptr;
    }
    void Release()
    {
        const std::lock_guard lock(m_mutex);
        m_head = (m_head + 1) % m_slots.size();
        if (--m_count <= m_slots.size() / 2 && m_readerWaits) {
            m_changed.notify_all();
        }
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
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Slot> m_slots;
    std::size_t m_head = 0;
    std::size_t m_count = 0;
    bool m_done = false;
    bool m_cancelled = false;
    bool m_readerWaits = false;
    bool m_writerWaits = false;
    std::exception_ptr m_failure;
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
        if (m_queue) {
            m_queue->FreeSlot(0);
            m_queue->Post();
        } else {
            endForm();
        }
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
            if (slot->kind == 0) {
                endForm();
            } else {
                ExportStopped::ThrowIfRequested(m_stopCheck);
                takeRow(slot->kind, slot->asset, slot->values);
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

void THojinZeiGenka19DataMake::runLoader(const LoaderPlan& plan, const RowMaker& makeRow)
{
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
    const SisanReader reader(query, plan.columns, m_catalog);
    m_asset = TSisanRec();
    std::size_t rowCount = 0;
    for (; !query.eof(); query.next()) {
        const std::string* accountName = reader.accountName();
        if (accountName == nullptr) {
            continue;
        }
        if (m_queue) {
            RowQueue::Slot& slot = m_queue->FreeSlot(plan.kind);
            reader.read(slot.asset, *accountName);
            makeOneRow(plan, makeRow, slot.asset, slot.values);
            m_queue->Post();
        } else {
            ExportStopped::ThrowIfRequested(m_stopCheck);
            reader.read(m_asset, *accountName);
            makeOneRow(plan, makeRow, m_asset, m_values);
            takeRow(plan.kind, m_asset, m_values);
        }
        ++rowCount;
    }
    query.close();
    if (rowCount != 0) {
        m_status = kStatusRows;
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

void THojinZeiGenka19DataMake::makeOneRow(const LoaderPlan& plan, const RowMaker& makeRow, const TSisanRec& asset,
                                          std::vector<std::string>& values)
{
    try {
        if (plan.checksAcquisitionDate && asset.SYUTODATE == 0) {
            throw EDataExportError(QStringLiteral("取得年月が設定されていません。"), kMissingAcquisitionDate);
        }
        makeRow(asset, values);
    } catch (const EDataExportError& error) {
        throw EDataExportError(error.message() + QStringLiteral("\r") + AssetLine(asset), error.code(), error.detail());
    } catch (const std::overflow_error&) {
        throw EDataExportError(QStringLiteral("金額が大きすぎて計算できません。\r") + AssetLine(asset), kRowOverflow);
    } catch (const std::exception& error) {
        // Whatever else failed in the row, the operator is told which asset to look at.
        throw EDataExportError(QString::fromUtf8(error.what()) + QStringLiteral("\r") + AssetLine(asset), kRowFailed);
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

void THojinZeiGenka19DataMake::LoadTeigaku()
{
    static const LoaderPlan kSpec{kKindTeigaku,
                                  {"WHERE KS.GSHOUHOU=1"},
                                  {kKANRI, kMEISYOU, kSYUTODATE, kTAIYOUYY, kSYUTOKIN, kKISOKIN, kSYOURITU,
                                   kFUTUSYOUKIN, kWARISYOUKIN, kSYOUKINKEI, kMATUMISYOUKIN, kSYOUKIKANSTR,
                                   kSYOUKIKANEND},
                                  true,
                                  false};
    runLoader(kSpec, [this](const TSisanRec& asset, std::vector<std::string>& values) {
        MakeTeigakuRow(asset, m_kikan, values);
    });
}

void THojinZeiGenka19DataMake::LoadTeiritu()
{
    static const LoaderPlan kSpec{kKindTeiritu,
                                  {"WHERE KS.GSHOUHOU=2"},
                                  {kKANRI, kMEISYOU, kSYUTODATE, kTAIYOUYY, kSYUTOKIN, kKISOKIN, kSYOURITU,
                                   kFUTUSYOUKIN, kWARISYOUKIN, kSYOUKINKEI, kMATUMISYOUKIN, kSYOUKIKANSTR,
                                   kSYOUKIKANEND, kKAITEI, kKAITEI_INPUT, kISINP, kTEIRITU250, kTEIRITU200, kCHOSEI},
                                  true,
                                  false};
    runLoader(kSpec, [this](const TSisanRec& asset, std::vector<std::string>& values) {
        MakeTeirituRow(asset, m_kikan, values);
    });
}

void THojinZeiGenka19DataMake::LoadLease()
{
    static const LoaderPlan kSpec{
        kKindLease,
        {"WHERE KS.GSHOUHOU=6"},
        {kKANRI, kMEISYOU, kSYUTODATE, kTAIYOUYY, kSYUTOKIN, kZANKA, kFUTUSYOUKIN, kSYOUKIKANSTR, kSYOUKIKANEND},
        true,
        false};
    runLoader(kSpec, MakeLeaseRow);
}

void THojinZeiGenka19DataMake::LoadKintou()
{
    static const LoaderPlan kSpec{
        kKindKintou,
        {"WHERE KS.GSHOUHOU=3"},
        {kKANRI, kMEISYOU, kSYUTODATE, kTAIYOUYY, kKISOKIN, kSYOUKINKEI, kSYOUKIKANSTR, kSYOUKIKANEND},
        true,
        false};
    runLoader(kSpec, MakeKintouRow);
}

void THojinZeiGenka19DataMake::LoadShougaku()
{
    static const LoaderPlan kSpec{kKindShougaku,
                                  {"WHERE (KS.GSHOUHOU=5)", "AND (KS.SYUTODATE>=:KIKAN1 AND KS.SYUTODATE<=:KIKAN2)"},
                                  {kKANRI, kMEISYOU, kSYUTODATE, kTAIYOUYY, kSYUTOKIN},
                                  true,
                                  true};
    runLoader(kSpec, MakeShougakuRow);
}

void THojinZeiGenka19DataMake::LoadIkkatu()
{
    static const LoaderPlan kSpec{
        kKindIkkatu,
        {"WHERE KS.GSHOUHOU=4"},
        {kKANRI, kMEISYOU, kSYUTODATE, kTAIYOUYY, kKISOKIN, kSYOUKINKEI, kSYOUKIKANSTR, kSYOUKIKANEND},
        false,
        false};
    m_ikkatuKisokinSum = 0;
    m_ikkatuRows = 0;
    runLoader(kSpec, [this](const TSisanRec& asset, std::vector<std::string>& values) {
        MakeIkkatuRow(asset, values);
        m_ikkatuKisokinSum += asset.KISOKIN;
        ++m_ikkatuRows;
    });
    if (m_ikkatuRows != 0) {
        MakeIkkatuTouki(m_ikkatuKisokinSum, m_kikan, m_ikkatuTouki);
    }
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
