#include "ScheduleReview.h"

#include "ScheduleLayouts.h"
#include "THojinZeiGenka19DataMake.h"
#include "util/Cp932.h"

#include <stdexcept>
#include <string_view>

namespace rendo {
namespace {

// The items of each form that carry the three figures a reviewer checks; empty: the form has
// no such item and the figure stays 0.
struct FigureItems
{
    std::string_view cost;
    std::string_view depreciation;
    std::string_view bookValueEnd;
};

const std::array<FigureItems, kScheduleKindCount> kFigureItems = {{
    // Straight-line: 0700 is SYUTOKIN; 3000 is SYOUKINKEI written as a total in every case (1400
    // is left empty for 0); 1000 is MATUMISYOUKIN, the book value at the end of the year.
    {"TEIGAKU_MEISAI_19_0700", "TEIGAKU_MEISAI_19_3000", "TEIGAKU_MEISAI_19_1000"},
    // Declining-balance: the same three figures at the same places of its own table (3400 is
    // its every-case total of SYOUKINKEI).
    {"TEIRITU_MEISAI_19_0700", "TEIRITU_MEISAI_19_3400", "TEIRITU_MEISAI_19_1000"},
    // Lease: 1700 is SYUTOKIN; 2600 is FUTUSYOUKIN, the depreciation of the lease period; the
    // form states no book value.
    {"LEASE_MEISAI_1700", "LEASE_MEISAI_2600", {}},
    // Equal amortisation: 0300 is KISOKIN, the amount amortised; 0600 is this year's SYOUKINKEI;
    // no book value on the form.
    {"KINTOUSHOUKYAKU_MEISAI_0300", "KINTOUSHOUKYAKU_MEISAI_0600", {}},
    // Small-amount assets: 0500 is SYUTOKIN; 0700, the same amount, is what is expensed this
    // year; such an asset keeps no book value.
    {"SHOUGAKU_MEISAI_0500", "SHOUGAKU_MEISAI_0700", {}},
    // Lump-sum assets: 0200 is KISOKIN; 0400 is this year's SYOUKINKEI; no book value per row.
    {"IKKATU_MEISAI_0200", "IKKATU_MEISAI_0400", {}},
}};

// The position of an item in the kind's table, or -1 for none.
struct FigurePositions
{
    int cost = -1;
    int depreciation = -1;
    int bookValueEnd = -1;
};

int PositionOf(const TScheduleLayout& layout, std::string_view code)
{
    if (code.empty()) {
        return -1;
    }
    for (std::size_t i = 0; i < layout.Items.size(); ++i) {
        if (layout.Items[i] == code) {
            return static_cast<int>(i);
        }
    }
    throw std::logic_error("review item not in the form's table");
}

const std::array<FigurePositions, kScheduleKindCount>& Positions()
{
    static const std::array<FigurePositions, kScheduleKindCount> positions = [] {
        std::array<FigurePositions, kScheduleKindCount> found;
        for (int kind = 1; kind <= kScheduleKindCount; ++kind) {
            const TScheduleLayout& layout = ScheduleLayout(kind);
            const FigureItems& items = kFigureItems[static_cast<std::size_t>(kind - 1)];
            found[static_cast<std::size_t>(kind - 1)] = {PositionOf(layout, items.cost),
                                                         PositionOf(layout, items.depreciation),
                                                         PositionOf(layout, items.bookValueEnd)};
        }
        return found;
    }();
    return positions;
}

// A written amount ("", "-12", "345", whole yen, possibly beyond 64 bits) in 1/10000 yen.
WideCurrency WrittenAmount(const std::vector<std::string>& values, int position)
{
    if (position < 0 || static_cast<std::size_t>(position) >= values.size()) {
        return 0;
    }
    const std::string& text = values[static_cast<std::size_t>(position)];
    std::size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) {
        ++at;
    }
    WideCurrency yen = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        yen = yen * 10 + (text[at] - '0');
    }
    const WideCurrency amount = yen * kCurrencyScale;
    return negative ? -amount : amount;
}

std::size_t Index(int kind)
{
    if (kind < 1 || kind > kScheduleKindCount) {
        throw std::out_of_range("schedule kind");
    }
    return static_cast<std::size_t>(kind - 1);
}

} // namespace

ScheduleReview::ScheduleReview()
{
    Clear();
}

void ScheduleReview::Clear()
{
    for (int kind = 1; kind <= kScheduleKindCount; ++kind) {
        m_totals[Index(kind)] = TScheduleTotals{kind, 0, 0, 0, 0};
        m_assets[Index(kind)].clear();
    }
}

void ScheduleReview::Add(int kind, const TSisanRec& asset, const std::vector<std::string>& values)
{
    const std::size_t at = Index(kind);
    const FigurePositions& positions = Positions()[at];
    TReviewAsset row;
    row.Kanri = FromCp932(asset.KANRI);
    row.Name = FromCp932(asset.MEISYOU);
    row.Account = FromCp932(asset.KNAME);
    row.Acquired = asset.SYUTODATE;
    row.Life = asset.TAIYOUYY;
    row.Cost = WrittenAmount(values, positions.cost);
    row.Depreciation = WrittenAmount(values, positions.depreciation);
    row.BookValueEnd = WrittenAmount(values, positions.bookValueEnd);
    TScheduleTotals& totals = m_totals[at];
    ++totals.Rows;
    totals.Cost += row.Cost;
    totals.Depreciation += row.Depreciation;
    totals.BookValueEnd += row.BookValueEnd;
    m_assets[at].push_back(std::move(row));
}

const TScheduleTotals& ScheduleReview::Totals(int kind) const
{
    return m_totals[Index(kind)];
}

TScheduleTotals ScheduleReview::GrandTotal() const
{
    TScheduleTotals sum;
    for (const TScheduleTotals& each : m_totals) {
        sum.Rows += each.Rows;
        sum.Cost += each.Cost;
        sum.Depreciation += each.Depreciation;
        sum.BookValueEnd += each.BookValueEnd;
    }
    return sum;
}

const std::vector<TReviewAsset>& ScheduleReview::Assets(int kind) const
{
    return m_assets[Index(kind)];
}

bool ScheduleReview::Empty() const
{
    for (const TScheduleTotals& each : m_totals) {
        if (each.Rows != 0) {
            return false;
        }
    }
    return true;
}

QString ScheduleReview::FormName(int kind)
{
    // The form code "HJK16nn19" stands for table sixteen, part nn, of the tax return.
    const std::string_view code = ScheduleLayout(kind).FormCode;
    const std::string_view part = code.substr(5, 2);
    struct Form
    {
        std::string_view part;
        const char* method;
        const char* numeral;
    };
    static constexpr std::array<Form, kScheduleKindCount> kForms = {{
        {"01", "定額法", "一"},
        {"02", "定率法", "二"},
        {"04", "リース", "四"},
        {"06", "均等償却", "六"},
        {"07", "少額", "七"},
        {"08", "一括償却", "八"},
    }};
    for (const Form& form : kForms) {
        if (form.part == part) {
            return QStringLiteral("%1 (別表十六(%2))")
                .arg(QString::fromUtf8(form.method), QString::fromUtf8(form.numeral));
        }
    }
    throw std::logic_error("form code without a name");
}

std::optional<ScheduleReview> BuildScheduleReview(const TGenkaKikanRec& kikan, QString& errorText, ExportStopCheck stop,
                                                  ReviewProgress progress)
{
    errorText.clear();
    ScheduleReview review;
    THojinZeiGenka19DataMake builder(kikan);
    builder.SetStopCheck(std::move(stop));
    builder.SetProgress(std::move(progress));
    builder.SetReview(&review);
    builder.SetKeepRows(false);
    if (builder.ReadSchedules(errorText) == THojinZeiGenka19DataMake::kStatusFailed) {
        return std::nullopt;
    }
    return review;
}

QString GroupedYenText(WideCurrency amount)
{
    const QString digits = QString::fromStdString(TotalText(amount));
    const qsizetype sign = digits.startsWith(QChar('-')) ? 1 : 0;
    QString text = digits.left(sign);
    for (qsizetype i = sign; i < digits.size(); ++i) {
        if (i > sign && (digits.size() - i) % 3 == 0) {
            text += QChar(',');
        }
        text += digits[i];
    }
    return text;
}

} // namespace rendo
