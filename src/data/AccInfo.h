#pragma once

#include "util/Currency.h"

#include <array>
#include <cstdint>
#include <string>

namespace rendo {

// An account's internal code (KCODE) and the code the user sees.
struct TSystemCode
{
    std::string KCode;
    std::string UserCode;
};

// The basic settings of the open company data set, read by fnGetAccInfo when the data set
// is opened and only read afterwards. Texts are CP932; dates are day counts.
struct TAccInfoRec
{
    // ACCDEF1 columns used across the program.
    std::int32_t GroupId = 0;
    std::string EntText;
    std::int32_t DataType = 0;
    std::string DataTypeName;
    std::int32_t CodeType = 0;
    std::string CodeTypeName;
    bool Medical = false; // data type 3 and code type 1
    std::string SCode1;
    std::string SKana;
    std::string Shougou;
    std::int32_t Tantou = 0;
    std::int32_t Nendo = 0;
    double Kishu = 0;
    double Kimatu = 0;
    double Kaisi = 0;
    std::int32_t Sime = 0;
    std::int32_t KaisiNo = 0;
    std::int32_t StartMonthIndex = 0;
    std::int32_t EndMonthIndex = 0;
    std::int32_t StartOffset = 0;
    std::int32_t EndOffset = 0;
    double ZKishu = 0; // previous year start, derived as the table says
    double ZKimatu = 0;
    double ZZKishu = 0;
    double ZZKimatu = 0;
    std::int32_t TaxUHasuu = 0;
    std::int32_t TaxHHasuu = 0;
    std::int32_t TaxDefUH = 0;
    std::int32_t TaxKanni = 0;
    std::int32_t TaxJigyou = 0;
    std::int32_t SdaiHasuu1 = 0; // rounding of depreciation amounts
    std::int32_t Siten = 0;      // 1 when the company keeps branches
    std::int32_t Bumon = 0;
    std::int32_t BumonCount = 0;
    std::int32_t DataLock = 0;
    bool ReadOnly = false;
    // ACCVERSION, highest row; 0 when none.
    std::int32_t VerMajor = 0;
    std::int32_t VerMinor1 = 0;
    std::int32_t VerMinor2 = 0;
    // Company registry "データパスワード" / "データパスワードV2" (deciphered); empty when none.
    std::string DataPassword;
    // The rest of the record (every other column of ACCDEF1 read by fnGetAccInfo, the account
    // total names, system account codes, communication holder, registry values, tax rates,
    // quarter ends, audit setting) is declared below by the reader of the record.
};

// The record of the process.
TAccInfoRec& AccInfo();

// Reads AccInfo from the connected company database. A failure is reported (where
// "TDM.fnGetAccInfo"); false. Fields filled before the failure keep their new values.
bool fnGetAccInfo();

} // namespace rendo
