#pragma once

#include "ScheduleAmounts.h"
#include "TGenkaKikanRec.h"
#include "TSisanRec.h"
#include "export/ExportStopped.h"

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rendo {

// One asset as the review and the working paper show it. Texts decoded from CP932.
struct TReviewAsset
{
    QString Kanri;          // management number (KS_SISAN.KANRI)
    QString Name;           // MEISYOU
    QString Account;        // KNAME
    TDateTime Acquired = 0; // SYUTODATE (0: none)
    std::int64_t Life = 0;  // TAIYOUYY (useful life, years)
    // The amounts exactly as the schedule row writes them (1/10000 yen units, like every
    // Currency), taken from the row's own values, so they are the file's figures.
    WideCurrency Cost = 0;
    WideCurrency Depreciation = 0;
    WideCurrency BookValueEnd = 0;
};

struct TScheduleTotals
{
    int Kind = 0; // 1..6 (ScheduleLayouts.h), 0 for the grand total
    std::size_t Rows = 0;
    WideCurrency Cost = 0, Depreciation = 0, BookValueEnd = 0;
};

// What the file holds, schedule by schedule: filled row by row by the builder as each row is
// made. The three figures of a row are read from the row's items (the choice of item per
// form is a table in ScheduleReview.cpp); a form without such an item counts 0 for it.
class ScheduleReview
{
public:
    ScheduleReview();

    void Clear();
    // values: the row's items in the order of the kind's item table; a kind outside 1..6 is a
    // programming error (std::out_of_range).
    void Add(int kind, const TSisanRec& asset, const std::vector<std::string>& values);
    const TScheduleTotals& Totals(int kind) const; // kind 1..6
    TScheduleTotals GrandTotal() const;
    const std::vector<TReviewAsset>& Assets(int kind) const; // in the file's row order
    bool Empty() const;

    // "定額法 (別表十六(一))" ... from the form code the kind writes.
    static QString FormName(int kind);

private:
    std::array<TScheduleTotals, 6> m_totals;
    std::array<std::vector<TReviewAsset>, 6> m_assets;
};

// The number of assets read so far, over all schedules; called now and then, not per row.
// An amount of the review in whole yen as the file writes its totals, with thousands separators
// ("1,234,567", "-5"): the one form in which the review, the asset grid and the working paper show amounts.
QString GroupedYenText(WideCurrency amount);

using ReviewProgress = std::function<void(std::size_t done)>;

// The review of the open data set, read by the same builder the export uses, without writing
// a file and without keeping the rows. The stop check as the builder's (ExportStopped is
// raised, nothing kept). On failure: nullopt and in errorText the message the export would
// show (the asset named where one asset failed), nothing shown; a lost connection is left to
// the export that follows to report.
std::optional<ScheduleReview> BuildScheduleReview(const TGenkaKikanRec& kikan, QString& errorText,
                                                  ExportStopCheck stop = {}, ReviewProgress progress = {});

} // namespace rendo
