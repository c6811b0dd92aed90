#pragma once

#include "calendar/DateCalc.h"

#include <cstdint>
#include <span>

namespace rendo {

// What the sample installation holds, as tables. Texts are UTF-8 here and go into the
// databases as CP932 (Sjis()); amounts are whole yen.

struct DemoDate
{
    int year = 0; // 0: no date
    int month = 0;
    int day = 0;
};

// Day number of the date; 0 for "no date".
TDateTime DayOf(const DemoDate& date);

// The user group of every installation; an operator's full code is group * 10000 + code.
constexpr int kDemoGroupId = 10000;

constexpr int FullOperatorCode(int code)
{
    return kDemoGroupId * 10000 + code;
}

// Data types of ACCDEF1.DATATYPE.
enum DemoDataType : int
{
    kCorporation = 1,
    kIndividual = 2,
    kMedicalCorporation = 3,
};

struct DemoOperatorEntry
{
    int code;         // the log-in code; OPERATOR.OPCODE
    const char* name; // OPNAME
    int jobLevel;     // 9 is the administrator
    bool allBranches; // licensed for every branch of every company
};

struct DemoJobLevel
{
    int level;
    const char* name;
};

// A row of the chart of accounts (KAMOKUMST), for the data types in `dataTypes` (bits 1 << type).
// A system name puts the account into ACCDEF2 as well.
struct DemoAccount
{
    const char* code;
    const char* name;
    unsigned dataTypes;
    const char* systemName = nullptr;
};

// A branch (SISETUMST) of a company that keeps branches.
struct DemoBranch
{
    const char* code;
    const char* name;
    int color; // COLOR of XSTR; 0 leaves it out
    bool ordinaryOperatorLicensed;
};

enum class DemoRegister
{
    Generated, // only assets drawn from the seed
    EveryCase, // the register of every case of the schedules, for its fiscal year 2023/04/01-2024/03/31
};

struct DemoCompanyEntry
{
    const char* dataCode;    // DATACODE and SCODE1
    const char* listName;    // ENTTEXT
    const char* companyName; // SHOUGOU
    const char* kana;        // SKANA
    const char* industry;    // GYOUSHU
    const char* address;     // ADD1
    const char* telephone;
    int dataType;
    int codeType;
    int term;           // NENDO
    DemoDate yearStart; // KISHU; the year ends a day before the same day a year later
    int closingDay;     // SIME
    int roundingMode;   // SDAI_HASUU1
    int versionMajor;   // ACCVERSION; below 15 the older layout
    int versionMinor1;
    bool dataPassword = false; // a data password drawn from the seed
    bool branches = false;     // SITEN 1 with the branches of DemoBranches()
    DemoRegister assets = DemoRegister::Generated;
    int generatedAssets = 0; // drawn from the seed, after the register's own rows
};

// One row of an asset register: the facts the user enters; the depreciation values are
// worked out from them for the data set's fiscal year.
struct DemoAssetEntry
{
    const char* kanri;   // KANRI, the management number (the schedules sort by it)
    const char* account; // KCODE
    const char* name;    // MEISYOU, at most 20 bytes in CP932
    int method;          // GSHOUHOU
    DemoDate acquired;   // SYUTODATE
    int life;            // TAIYOUYY
    std::int64_t cost;   // SYUTOKIN, yen
    bool elect250 = false;
    bool elect200 = false;
    std::int64_t residualGuarantee = 0; // yen
    int additionalPercent = 0;
    bool revisedCostEntered = false;
};

// Names drawn for generated assets of one method, with the account they go to.
struct DemoAssetPool
{
    int method;
    const char* account;
    std::span<const char* const> names;
};

// The product as the machine registry lists it, one sub-key per major version.
struct DemoProductVersion
{
    const char* major; // the digits after the [Zaimu] RegKey stem
    const char* version;
};

std::span<const DemoOperatorEntry> DemoOperators();
std::span<const DemoJobLevel> DemoJobLevels();
std::span<const DemoAccount> DemoAccounts();
std::span<const DemoBranch> DemoBranches();
std::span<const DemoCompanyEntry> DemoCompanies();
// The corporation that --companies repeats; its names get the slot number.
const DemoCompanyEntry& DemoPlainCorporation();
std::span<const DemoAssetEntry> DemoEveryCaseRegister();
std::span<const DemoAssetPool> DemoAssetPools();
std::span<const DemoProductVersion> DemoProductVersions();

// The office of the installation (SYSTEMINI row 10).
struct DemoOffice
{
    const char* name;
    const char* address;
    const char* telephone;
};
const DemoOffice& DemoOfficeInfo();

} // namespace rendo
