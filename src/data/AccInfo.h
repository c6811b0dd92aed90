#pragma once

#include "calendar/DateCalc.h"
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

// The named accounts of the data set (ACCDEF2 joined to KAMOKUMST). Codes that do not
// apply to the data set's type are empty.
struct TSystemCodes
{
    TSystemCode Genkin;             // "現金"
    TSystemCode KaribaraiShouhizei; // "仮払消費税"
    TSystemCode KariukeShouhizei;   // "仮受消費税"
    // "繰越利益剰余金"; "前期繰越利益" for a medical corporation (data type 3, code type 1).
    TSystemCode KurikosiRieki;
    TSystemCode Shokuchi; // "諸口"
    // Corporations (data type 1).
    TSystemCode UketoriTegata;  // "受取手形"
    TSystemCode WaribikiTegata; // "割引手形"
    TSystemCode UragakiTegata;  // "裏書手形"
    // Individuals (data type 2).
    TSystemCode JigyounusiKasi; // "事業主貸"
    TSystemCode JigyounusiKari; // "事業主借"
    TSystemCode Motoirekin;     // "元入金"
    // Medical corporations (data type 3, code type 1).
    TSystemCode Kyuryou;              // "給料"
    TSystemCode Shouyo;               // "賞与"
    TSystemCode ShouyoHikiateKuriire; // "賞与引当金繰入額"
    TSystemCode TaishokuKyuhuHiyou;   // "退職給付費用"
};

// The account-total groups whose PLUSNAME the record keeps, in the order of TotalNames.
inline constexpr std::array<const char*, 6> kAccTotalGroups = {"5880", "5580", "5680", "5780", "5688", "5790"};

// The basic settings of the open company data set, read by fnGetAccInfo when the data set
// is opened and only read afterwards. Texts are CP932; dates are day counts (0 for a null date).
struct TAccInfoRec
{
    // ACCDEF1, first row.
    std::int32_t GroupId = 0;
    std::string EntText;
    std::string Serial;
    std::int32_t Tantou = 0;
    std::string Gyoushu;
    std::int32_t DataType = 0; // 1 corporation, 2 individual, 3 medical corporation
    std::string DataTypeName;
    std::int32_t CodeType = 0;
    std::string CodeTypeName;
    bool Medical = false; // data type 3 and code type 1
    std::string SCode1;
    std::string SCode2;
    std::string SKana;
    std::string Shougou;
    std::string Post;
    std::string Add1;
    std::string Add2;
    std::string Tel;
    std::string AoAdd1;
    std::string AoAdd2;
    std::string AoKana;
    std::string AoSimei;
    std::string AoGyoushu;
    std::string AoYago;
    std::string AoKanyu;
    std::string AoTel;
    std::string AoShokugyo1;
    std::string AoShokugyo2;
    std::string Mail;
    std::int32_t Nendo = 0;
    TDateTime Kishu = 0;
    TDateTime Kimatu = 0;
    TDateTime Kaisi = 0;
    std::int32_t Sime = 0;    // 1..28, or 99 for the end of the month
    std::int32_t KaisiNo = 0; // month number at which processing starts
    std::int32_t GengouFlg = 0;
    std::int32_t GengouHosei = 0;
    std::string GengouName;
    std::array<std::string, 3> Yakumei;
    std::array<Currency, 5> OldTaxRate{};
    std::array<Currency, 5> NewTaxRate{};
    std::array<TDateTime, 5> ChgDays{};
    TDateTime KansaFixDate = 0;
    TDateTime KansaDate = 0;
    std::int32_t Calcu = 0;
    std::int32_t TaxUHasuu = 0;
    std::int32_t TaxHHasuu = 0;
    std::int32_t TaxDefUH = 0;
    std::int32_t TaxKanni = 0;
    std::int32_t TaxJigyou = 0;
    std::int32_t GenkaPrint = 0;
    std::int32_t KansaLock = 0;
    std::int32_t TegataDicSw = 0;
    std::int32_t CashflowSw = 0;
    std::int32_t SdaiHasuu1 = 0; // rounding of depreciation amounts (the modes of RoundYen)
    std::int32_t SdaiHasuu2 = 0;
    std::int32_t SdaiHasuu3 = 0; // optional column; 0 without it
    std::int32_t Convert = 0;
    std::int32_t Shouhyou = 0;
    std::int32_t Siten = 0; // 1 when the company keeps branches
    std::int32_t Bumon = 0;
    std::int32_t DataLock = 0;
    std::string FumeiKCode;
    std::int32_t GenkaUse = 0;
    std::array<std::string, 6> GenkaHWord; // the sixth is an optional column
    std::string Pasword;
    // Optional columns: 0 (empty) without them; KURIKOSI1/2 default to TAXDEFUH.
    std::int32_t KessanKikan = 0;
    std::int32_t CashflowKikan1 = 0;
    std::int32_t CashflowKikan2 = 0;
    std::string WebHolder;
    std::int32_t CloudLine = 0;
    TDateTime CloudTime = 0;
    bool ReadOnly = false; // READ_ONLY = 1
    std::int32_t Kurikosi1 = 0;
    std::int32_t Kurikosi2 = 0;

    // Derived from the columns above.
    std::int32_t StartMonthIndex = 0; // panel cell of KAISINO (PanelPosOfMonth)
    std::int32_t EndMonthIndex = 0;   // panel cell of the year's last month (PanelPosOfDates)
    std::int32_t StartOffset = 0;     // accounting months from KISHU to KAISI
    std::int32_t EndOffset = 0;       // accounting months from KISHU to KIMATU
    // zKISHU when not 0, else KISHU less 12 months; the end is the day before KISHU.
    TDateTime ZKishu = 0;
    TDateTime ZKimatu = 0;
    // zzKISHU when not 0, else ZKishu less 12 months; the end is the day before ZKishu.
    TDateTime ZZKishu = 0;
    TDateTime ZZKimatu = 0;

    // PLUSNAME of ACCTOTALNAME for each group of kAccTotalGroups.
    std::array<std::string, kAccTotalGroups.size()> TotalNames;
    TSystemCodes SystemCodes;
    std::string FumeiUserCode; // user code of FUMEI_KCODE
    // Row 1 of TUSIN_ID when the table exists. The password is kept in memory only.
    std::string TusinHolder;
    std::string TusinPassword;

    // Company registry, group "基本設定" unless noted.
    std::int32_t KakoMeisaiTorikomi = 0; // "過去明細取り込み"
    std::int32_t GassanDataKbn = 0;      // "合算データ区分"
    std::int32_t GassanDataCount = 0;    // "合算データ数"
    std::int32_t IkkatuZeinuki = 0;      // "一括税抜処理": always 0 here
    std::int32_t KamokuCodeKetasu = 0;   // "科目コード桁数"
    std::int32_t HojoCodeKetasu = 0;     // "補助コード桁数"
    std::int32_t BumonCodeKetasu = 0;    // "部門コード桁数"
    std::int32_t PrintKikanKbn = 0;      // "印刷用期間使用区分"
    TDateTime PrintKikanKishu = 0;       // "印刷用期間（期首）"
    TDateTime PrintKikanKimatu = 0;      // "印刷用期間（期末）"
    std::int32_t KobetuGenkaKbn = 0;     // "個別原価使用区分"
    std::string KobetuGenkaName;         // "個別原価別名"
    std::int32_t KobetuGenkaKetasu = 0;  // "個別原価コード桁数"
    std::int32_t MyNumberUse = 0;        // "＃USE"
    std::string MyNumberKey;             // "＃KEY", unprotected
    std::string MyNumberValue;           // "＃VALUE", unprotected
    std::int32_t CloudKbn = 0;           // group "通信設定", "クラウド区分"
    std::int32_t BumonCount = 0;         // BUMONMST rows with a code; 0 when BUMON is 0

    // ACCVERSION, highest row; 0 when none.
    std::int32_t VerMajor = 0;
    std::int32_t VerMinor1 = 0;
    std::int32_t VerMinor2 = 0;
    // Company registry "データパスワード" (data version up to 6) or "データパスワードV2"
    // deciphered (later versions); empty when the data set has none.
    std::string DataPassword;

    // Tax rates in use: "使用税率3%", "使用税率5%", "使用税率8%".
    bool TaxRate3 = false;
    bool TaxRate5 = false;
    bool TaxRate8 = false;
    // Closing dates of the third, sixth and ninth accounting months of the year.
    std::array<TDateTime, 3> QuarterEnds{};
    // "監査処理＿決算仕訳含む"; by default true when KANSA_FIXDATE falls on a quarter end or
    // the year end.
    bool KansaKessanSiwake = false;
};

// The record of the process.
TAccInfoRec& AccInfo();

// Reads AccInfo from the connected company database, in the company transaction (joined
// when active, else started and committed here). A database error is reported (where
// "TDM.fnGetAccInfo"), any other error shown with the same message; false. Fields filled
// before the failure keep their new values.
//
// Version 7 and later keep the data password scrambled; it is unscrambled with the
// [EASYCODE] settings of AppDataFolder/ini/security.ini. When those settings cannot be read
// the data set's password cannot be known, so the read fails rather than letting the data
// set pass as one without a password.
bool fnGetAccInfo();

// The settings file that holds the scramble settings of data passwords.
std::string DataPasswordSettingsPath();

} // namespace rendo
