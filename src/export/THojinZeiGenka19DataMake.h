#pragma once

#include "AssetRegisterCatalog.h"
#include "ScheduleAmounts.h"
#include "TGenkaKikanRec.h"
#include "TGenkaSchedule.h"
#include "TSisanRec.h"
#include "data/firebird/FbError.h"
#include "export/ExportStopped.h"
#include "export/TXmlSaveDoc.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rendo {

class FbStatement;
class ScheduleReview;

// The depreciation schedule builder: reads the depreciable assets of the open data set
// (KS_SISAN with the account names of KAMOKUMST, read once beforehand, through the shared
// query IBQACC1 in IBTransactionDAT) once per depreciation method, in the file's order of
// forms, and writes each row into the intermediate file under "DATA" as it is read, so that
// memory does not grow with the register. Used once and freed.
class THojinZeiGenka19DataMake
{
public:
    enum Status : int
    {
        kStatusRows = 1,    // at least one schedule has a row
        kStatusNoAsset = 3, // no asset in any schedule
        kStatusFailed = 16, // reading the assets failed
    };

    // The fiscal year of the open data set (AccInfo()).
    THojinZeiGenka19DataMake();
    explicit THojinZeiGenka19DataMake(const TGenkaKikanRec& kikan);
    virtual ~THojinZeiGenka19DataMake();
    THojinZeiGenka19DataMake(const THojinZeiGenka19DataMake&) = delete;
    THojinZeiGenka19DataMake& operator=(const THojinZeiGenka19DataMake&) = delete;

    // The form element of a kind (1..6), "HJK160119" ...
    virtual std::string FormCode(int kind) const;
    // Variant 0: the row element of the kind; variant 1: the element after the last row
    // ("LEASE_OTHER" for kind 3, "IKKATU_TOUKI" for kind 6, empty for the others).
    virtual std::string RowElementName(int kind, int variant) const;
    // Reads the six schedules and appends "DATA" to the document, each row written as it is
    // read and none kept (Schedule() stays empty); the status. A failure is shown as
    // LoadSchedules shows it; a failure before the first row leaves the document as it was,
    // a later one leaves it part-written (not to be saved). A failure to write (XmlSaveError)
    // is not shown but raised, with the reading ended, as ExportStopped is.
    virtual int MakeData(TXmlSaveDoc& document);

    // The rows of the register, without a document, kept in the schedules. A failure is
    // shown, leaves every schedule empty and gives kStatusFailed. A failure of one asset's
    // row names the asset (management number and name) on a line of its own.
    int LoadSchedules();
    // The same, with nothing shown: on failure the message LoadSchedules would show is in
    // failureText, and a lost connection is not reported (the caller's next call meets it).
    int ReadSchedules(QString& failureText);
    // Asked before every row is taken (written, kept or given to the review), in the caller's
    // thread. When it answers true, ExportStopped is raised with nothing shown, every schedule
    // empty and the transaction ended; a document is left part-written (not to be saved).
    void SetStopCheck(ExportStopCheck check) { m_stopCheck = std::move(check); }
    // Given every row as it is made, with its asset, in the file's order, in the caller's thread;
    // it is cleared when reading starts and after a failure. Null: none. Not owned.
    void SetReview(ScheduleReview* review) { m_review = review; }
    // False: the rows are made (and given to the review) but not kept, so Schedule() stays
    // empty and WriteSchedules writes no schedule; the status still counts them.
    void SetKeepRows(bool keep) { m_keepRows = keep; }
    // Told the number of rows taken so far, every few thousand rows and at the end, in the
    // caller's thread.
    void SetProgress(std::function<void(std::size_t)> progress) { m_progress = std::move(progress); }
    // Told, before the first row, how many rows the loaders will read (CountRows, in its
    // transaction). Null: nothing is counted.
    void SetRowTotal(std::function<void(std::size_t)> total) { m_rowTotal = std::move(total); }
    // The rows the six loaders read, by their joins and conditions, counted through the shared
    // query in the data set's transaction (which the caller has started). Raises as a loader does.
    std::size_t CountRows();

    int Status() const { return m_status; }
    const TGenkaSchedule& Schedule(int kind) const;
    // The nine period totals of the lump-sum schedule; empty when it has no row.
    const std::vector<std::string>& IkkatuTouki() const { return m_ikkatuTouki; }

protected:
    // One loader per schedule, in the order LoadSchedules runs them: the file's order of forms.
    void LoadTeigaku();
    void LoadTeiritu();
    void LoadLease();
    void LoadKintou();
    void LoadShougaku();
    void LoadIkkatu();

private:
    struct LoaderPlan;
    class SisanReader;
    struct RowQueue;

    static const LoaderPlan& Plan(int kind);
    int readSchedules(QString& failureText, std::optional<EFirebirdError>& lostError);
    // The six loaders in the file's order, each row taken at once, or queued while m_queue is set.
    void runLoaders();
    // For a document: a thread of its own runs the loaders, making every database call of the
    // reading and no more (each row's buffer copied out of the statement), while this one makes
    // none of them: it reads the queued rows' values, makes the rows and writes them. A failure of
    // either side ends both (the other thread joined) and is raised here, after every row queued
    // before it was taken, so that the first failure in the file's order is the one raised.
    void readAndWrite();
    void runLoader(int kind);
    // A copied row of the kind's loader read into the reused asset; left out when its account is
    // unknown.
    void takeCopiedRow(int kind, const std::vector<unsigned char>& row);
    // The reused asset starts fresh for a new kind, so that a column a loader does not read is 0.
    void resetAsset(int kind);
    // An asset's row made and taken.
    void takeAsset(int kind, const TSisanRec& asset);
    // One row of an asset: the date check and the row's values; a failure names the asset.
    void makeOneRow(int kind, const TSisanRec& asset, std::vector<std::string>& values);
    void makeRow(int kind, const TSisanRec& asset, std::vector<std::string>& values);
    // A made row into the document or the store, to the review and the progress.
    void takeRow(int kind, const TSisanRec& asset, const std::vector<std::string>& values);
    // After a loader's last row: the lump-sum totals, the open form's element after its last row.
    void finishLoader(int kind);
    TGenkaSchedule& schedule(int kind);
    void clearSchedules();
    // A row into the document: its form opened at the kind's first row.
    void writeRow(int kind, const std::vector<std::string>& values);
    // After a loader: the open form's element after its last row, if it has one.
    void endForm();

    TGenkaKikanRec m_kikan;
    int m_status = kStatusNoAsset;
    std::array<TGenkaSchedule, 6> m_schedules;
    std::vector<std::string> m_ikkatuTouki;
    WideCurrency m_ikkatuKisokinSum = 0;
    std::size_t m_ikkatuRows = 0;
    ExportStopCheck m_stopCheck;
    ScheduleReview* m_review = nullptr;
    bool m_keepRows = true;
    std::function<void(std::size_t)> m_progress;
    std::function<void(std::size_t)> m_rowTotal;
    std::size_t m_rowsRead = 0;
    // Read at the start of every read of the schedules.
    AssetRegisterCatalog m_catalog;
    // The current read's loaders, by kind; a queued row is read by its loader's.
    std::array<std::unique_ptr<SisanReader>, 6> m_readers;
    // Reused for every row, in the thread that takes the rows.
    TSisanRec m_asset;
    int m_assetKind = 0;
    std::vector<unsigned char> m_row;
    std::vector<std::string> m_values;
    // While MakeData writes: the document, "DATA" once written, and the open form.
    TXmlSaveDoc* m_document = nullptr;
    RowQueue* m_queue = nullptr; // while the reading thread runs
    TXmlSaveDoc::Element m_data;
    TXmlSaveDoc::Element m_form;
    int m_formKind = 0;
    std::size_t m_formRows = 0;
    std::string m_rowElement;
    std::optional<TXmlSaveDoc::NameList> m_items;
    std::vector<std::string_view> m_views;
};

} // namespace rendo
