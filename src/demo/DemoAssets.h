#pragma once

#include "DemoDepreciation.h"

#include <string>
#include <vector>

namespace rendo {

class DemoRandom;
class FbAttachment;
class FbTransaction;

// One row of KS_SISAN: what was entered and what the product worked out for the year.
struct DemoAssetRecord
{
    int REC = 0;
    std::string KANRI;
    std::string KCODE;
    std::string MEISYOU; // CP932
    DepreciationFacts facts;
    DepreciationValues values;
};

// The asset register of one company data set for its fiscal year.
class DemoAssets
{
public:
    // A register of the older layout has no columns for the transitional elections, so it
    // holds none.
    DemoAssets(const DemoFiscalYear& year, int roundingMode, bool transitionalColumns);

    // The register of every case the schedules tell apart (its dates belong to the year
    // 2023/04/01 - 2024/03/31).
    void addEveryCase();
    // count assets of all methods, drawn from the source.
    void addGenerated(DemoRandom& random, int count);

    const std::vector<DemoAssetRecord>& records() const { return m_records; }

    // Inserts the rows in the transaction.
    void insertInto(FbAttachment& attachment, FbTransaction& transaction) const;

private:
    void add(std::string kanri, std::string account, std::string name, const DepreciationFacts& facts);

    DemoFiscalYear m_year;
    int m_roundingMode;
    bool m_transitionalColumns;
    std::vector<DemoAssetRecord> m_records;
};

} // namespace rendo
