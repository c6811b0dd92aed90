/*
 * Supplies the fixed data the demo is built from: people, accounts, companies, assets and
 * versions. Each table is a constexpr object in the unnamed namespace, so the rest of the program
 * can reach it only through the accessor functions at the end, which return read-only spans or
 * references and copy nothing. The tables lean on one another by value: asset rows name account
 * codes, accounts carry masks of company types, and companies choose between the hand-written
 * register and generated assets. Nothing here checks those links, so a changed code has to be
 * changed in every table that uses it.
 */
#include "DemoCatalog.h"

#include <array>

namespace rendo {

namespace {

// One bit per company type, at the position its enumerator gives, so a mask is tested with (mask &
// (1u << type)) != 0. The enumerators must differ and stay below the width of unsigned, or the
// shift is undefined. This mask spells out its three types, so a newly added type belongs to no
// shared account until its bit is added here.
constexpr unsigned kAllTypes = (1u << kCorporation) | (1u << kIndividual) | (1u << kMedicalCorporation);
// The single-type masks mark accounts that exist in one kind of books only. Combine them with | to
// give a row to two types.
constexpr unsigned kCorporationOnly = 1u << kCorporation;
constexpr unsigned kIndividualOnly = 1u << kIndividual;
constexpr unsigned kMedicalOnly = 1u << kMedicalCorporation;

// The rows are positional, so reordering the members of DemoOperatorEntry would change their
// meaning without always failing to compile. The third values, 9 and 1, both occur as numbers in
// kJobLevels; keep them there when either table changes. The two rows differ in the closing flag,
// so both of its states are present in the data.
constexpr std::array kOperators{
    DemoOperatorEntry{10, "管理者", 9, true},
    DemoOperatorEntry{20, "一般担当者", 1, false},
};

// The numbers have gaps and are not positions: level 5 sits at index 1. Look a level up by its
// number, not by indexing. No operator above has level 5, so that row is present without being
// used by kOperators.
constexpr std::array kJobLevels{
    DemoJobLevel{1, "一般"},
    DemoJobLevel{5, "責任者"},
    DemoJobLevel{9, "管理者"},
};

// Rows are in ascending code order, and the third value says which company types have the account.
// Testing a type's bit keeps 21 of the 25 rows for a corporation, 22 for an individual and 20 for
// a medical corporation. Every account the asset tables refer to is marked kAllTypes, so an
// asset's account exists whatever the company type; narrowing one of those masks would break that.
// Where a fourth value is given it repeats the account's name, and elsewhere it keeps its default.
constexpr std::array kAccounts{
    DemoAccount{"1110", "現金", kAllTypes, "現金"},
    DemoAccount{"1130", "普通預金", kAllTypes},
    DemoAccount{"1210", "受取手形", kCorporationOnly, "受取手形"},
    DemoAccount{"1410", "仮払消費税", kAllTypes, "仮払消費税"},
    DemoAccount{"1510", "建物", kAllTypes},
    DemoAccount{"1520", "建物附属設備", kAllTypes},
    DemoAccount{"1530", "構築物", kAllTypes},
    DemoAccount{"1540", "機械装置", kAllTypes},
    DemoAccount{"1550", "車両運搬具", kAllTypes},
    DemoAccount{"1560", "工具器具備品", kAllTypes},
    // 24 bytes: two lines on the small-amount schedule.
    DemoAccount{"1561", "工具器具備品（少額資産）", kAllTypes},
    // 38 bytes: more than two lines, so the small-amount schedule leaves the name out.
    DemoAccount{"1562", "少額減価償却資産（ＯＡ機器・通信機器）", kAllTypes},
    DemoAccount{"1570", "一括償却資産", kAllTypes},
    DemoAccount{"1580", "リース資産", kAllTypes},
    DemoAccount{"1590", "土地", kAllTypes},
    DemoAccount{"1610", "ソフトウェア", kAllTypes},
    DemoAccount{"1710", "長期前払費用", kAllTypes},
    DemoAccount{"1810", "事業主貸", kIndividualOnly, "事業主貸"},
    DemoAccount{"2190", "仮受消費税", kAllTypes, "仮受消費税"},
    DemoAccount{"2410", "事業主借", kIndividualOnly, "事業主借"},
    DemoAccount{"3110", "元入金", kIndividualOnly, "元入金"},
    DemoAccount{"3310", "繰越利益剰余金", kCorporationOnly, "繰越利益剰余金"},
    DemoAccount{"3320", "前期繰越利益", kMedicalOnly, "前期繰越利益"},
    DemoAccount{"7410", "減価償却費", kAllTypes},
    DemoAccount{"9999", "諸口", kAllTypes, "諸口"},
};

// The codes are text with a leading zero, so "01" and "1" are different codes. The last row is the
// one with a false flag, which keeps both states in the data. In kCompanies only company 0006 sets
// .branches.
constexpr std::array kBranches{
    DemoBranch{"01", "本店", 0, true},
    DemoBranch{"02", "大阪支店", 16744576, true},
    DemoBranch{"03", "福岡支店", 8454016, false},
};

// Designated initialisers must follow the member order of DemoCompanyEntry, and a field left out
// takes its default. Company 0001 alone asks for the EveryCase register and so has no
// generatedAssets; the other six give a count, 42 assets in total. The year start has to agree
// with the closing day: 0007 closes on the 20th and starts on 2023/03/21, while the companies with
// 99 start on the 1st. All three rounding modes occur: 2 for 0001, 0 for 0003 and 1 for the rest.
constexpr std::array kCompanies{
    DemoCompanyEntry{.dataCode = "0001",
                     .listName = "見本精機",
                     .companyName = "見本精機株式会社",
                     .kana = "ﾐﾎﾝｾｲｷ",
                     .industry = "製造業",
                     .address = "東京都千代田区見本町１－２－３",
                     .telephone = "03-0000-0001",
                     .dataType = kCorporation,
                     .codeType = 1,
                     .term = 25,
                     .yearStart = {2023, 4, 1},
                     .closingDay = 99,
                     .roundingMode = 2,
                     .versionMajor = 15,
                     .versionMinor1 = 0,
                     .assets = DemoRegister::EveryCase},
    DemoCompanyEntry{.dataCode = "0002",
                     .listName = "医療法人見本会",
                     .companyName = "医療法人社団見本会",
                     .kana = "ｲﾘｮｳﾎｳｼﾞﾝｼｬﾀﾞﾝﾐﾎﾝｶｲ",
                     .industry = "医療業",
                     .address = "東京都千代田区見本町２－１－１",
                     .telephone = "03-0000-0002",
                     .dataType = kMedicalCorporation,
                     .codeType = 1,
                     .term = 12,
                     .yearStart = {2023, 4, 1},
                     .closingDay = 99,
                     .roundingMode = 1,
                     .versionMajor = 15,
                     .versionMinor1 = 0,
                     .generatedAssets = 8},
    DemoCompanyEntry{.dataCode = "0003",
                     .listName = "見本太郎",
                     .companyName = "見本デザイン事務所",
                     .kana = "ﾐﾎﾝﾃﾞｻﾞｲﾝｼﾞﾑｼｮ",
                     .industry = "デザイン業",
                     .address = "東京都千代田区見本町３－１－１",
                     .telephone = "03-0000-0003",
                     .dataType = kIndividual,
                     .codeType = 1,
                     .term = 8,
                     .yearStart = {2023, 1, 1},
                     .closingDay = 99,
                     .roundingMode = 0,
                     .versionMajor = 15,
                     .versionMinor1 = 0,
                     .generatedAssets = 6},
    // An older data version, in the older layout.
    DemoCompanyEntry{.dataCode = "0004",
                     .listName = "見本商事（旧版）",
                     .companyName = "見本商事株式会社",
                     .kana = "ﾐﾎﾝｼｮｳｼﾞ",
                     .industry = "卸売業",
                     .address = "大阪府大阪市見本区４－１",
                     .telephone = "06-0000-0004",
                     .dataType = kCorporation,
                     .codeType = 1,
                     .term = 30,
                     .yearStart = {2022, 4, 1},
                     .closingDay = 99,
                     .roundingMode = 1,
                     .versionMajor = 14,
                     .versionMinor1 = 2,
                     .generatedAssets = 6},
    DemoCompanyEntry{.dataCode = "0005",
                     .listName = "見本物産（ﾊﾟｽﾜｰﾄﾞ付）",
                     .companyName = "見本物産株式会社",
                     .kana = "ﾐﾎﾝﾌﾞｯｻﾝ",
                     .industry = "小売業",
                     .address = "東京都千代田区見本町５－１－１",
                     .telephone = "03-0000-0005",
                     .dataType = kCorporation,
                     .codeType = 1,
                     .term = 18,
                     .yearStart = {2023, 4, 1},
                     .closingDay = 99,
                     .roundingMode = 1,
                     .versionMajor = 15,
                     .versionMinor1 = 0,
                     .dataPassword = true,
                     .generatedAssets = 6},
    DemoCompanyEntry{.dataCode = "0006",
                     .listName = "見本建設（支店あり）",
                     .companyName = "見本建設株式会社",
                     .kana = "ﾐﾎﾝｹﾝｾﾂ",
                     .industry = "建設業",
                     .address = "福岡県福岡市見本区６－１",
                     .telephone = "092-000-0006",
                     .dataType = kCorporation,
                     .codeType = 1,
                     .term = 40,
                     .yearStart = {2023, 4, 1},
                     .closingDay = 99,
                     .roundingMode = 1,
                     .versionMajor = 15,
                     .versionMinor1 = 0,
                     .branches = true,
                     .generatedAssets = 8},
    DemoCompanyEntry{.dataCode = "0007",
                     .listName = "見本運輸（２０日締）",
                     .companyName = "見本運輸株式会社",
                     .kana = "ﾐﾎﾝｳﾝﾕ",
                     .industry = "運輸業",
                     .address = "愛知県名古屋市見本区７－１",
                     .telephone = "052-000-0007",
                     .dataType = kCorporation,
                     .codeType = 1,
                     .term = 22,
                     .yearStart = {2023, 3, 21},
                     .closingDay = 20,
                     .roundingMode = 1,
                     .versionMajor = 15,
                     .versionMinor1 = 0,
                     .generatedAssets = 8},
};

// Stands outside kCompanies, so a loop over DemoCompanies() does not meet it and it has to be
// requested by its own accessor. It leaves dataPassword, branches and assets at their defaults and
// differs from the listed corporations mainly in its names, term and its count of 5 generated
// assets.
constexpr DemoCompanyEntry kPlainCorporation{.dataCode = "",
                                             .listName = "見本法人",
                                             .companyName = "株式会社見本法人",
                                             .kana = "ｶﾌﾞｼｷｶﾞｲｼｬﾐﾎﾝﾎｳｼﾞﾝ",
                                             .industry = "サービス業",
                                             .address = "東京都千代田区見本町９－１",
                                             .telephone = "03-0000-0009",
                                             .dataType = kCorporation,
                                             .codeType = 1,
                                             .term = 10,
                                             .yearStart = {2023, 4, 1},
                                             .closingDay = 99,
                                             .roundingMode = 1,
                                             .versionMajor = 15,
                                             .versionMinor1 = 0,
                                             .generatedAssets = 5};

// Every case the six schedules tell apart, for the fiscal year 2023/04/01 - 2024/03/31.
constexpr std::array kEveryCaseRegister{
    // Straight line.
    DemoAssetEntry{.kanri = "A101",
                   .account = "1510",
                   .name = "本社事務所",
                   .method = 1,
                   .acquired = {2005, 6, 10},
                   .life = 20,
                   .cost = 1234567,
                   .additionalPercent = 10}, // old, not yet at 5 %
    DemoAssetEntry{.kanri = "A102",
                   .account = "1520",
                   .name = "空調設備",
                   .method = 1,
                   .acquired = {2005, 4, 20},
                   .life = 15,
                   .cost = 3000000}, // old, in its five years
    DemoAssetEntry{.kanri = "A103",
                   .account = "1530",
                   .name = "旧倉庫フェンス",
                   .method = 1,
                   .acquired = {1988, 11, 1},
                   .life = 10,
                   .cost = 500000}, // old, five years over: 1 yen
    DemoAssetEntry{.kanri = "A104",
                   .account = "1560",
                   .name = "金型（旧）",
                   .method = 1,
                   .acquired = {2007, 3, 31},
                   .life = 5,
                   .cost = 480000}, // last day of the old methods
    DemoAssetEntry{.kanri = "A105",
                   .account = "1560",
                   .name = "金型（新）",
                   .method = 1,
                   .acquired = {2007, 4, 1},
                   .life = 5,
                   .cost = 480000}, // first day of the new methods
    DemoAssetEntry{.kanri = "A106",
                   .account = "1540",
                   .name = "㈱見本製作所製旋盤①",
                   .method = 1,
                   .acquired = {2019, 5, 1},
                   .life = 10,
                   .cost = 5600000}, // CP932 extensions, 20 bytes, first day of Reiwa
    DemoAssetEntry{.kanri = "A107",
                   .account = "1550",
                   .name = "倉庫用フォークリフト",
                   .method = 1,
                   .acquired = {2023, 10, 15},
                   .life = 4,
                   .cost = 2200000}, // 20 bytes, acquired this year
    DemoAssetEntry{.kanri = "A108",
                   .account = "1560",
                   .name = "会議室用テーブル",
                   .method = 1,
                   .acquired = {2019, 4, 30},
                   .life = 8,
                   .cost = 360000}, // 16 bytes, last day of Heisei
    DemoAssetEntry{.kanri = "A109",
                   .account = "1520",
                   .name = "A棟空調設備一式更新",
                   .method = 1,
                   .acquired = {1989, 1, 7},
                   .life = 15,
                   .cost = 12000000}, // a kanji on bytes 16-17, last day of Showa
    DemoAssetEntry{.kanri = "A110",
                   .account = "1560",
                   .name = "R&D<試作>装置",
                   .method = 1,
                   .acquired = {2021, 8, 20},
                   .life = 7,
                   .cost = 1500000,
                   .additionalPercent = 20}, // characters XML escapes, increased depreciation
    DemoAssetEntry{.kanri = "A111",
                   .account = "1610",
                   .name = "販売管理ソフト",
                   .method = 1,
                   .acquired = {2022, 4, 1},
                   .life = 5,
                   .cost = 900000}, // a 0x5C trail byte
    DemoAssetEntry{.kanri = "A112",
                   .account = "1510",
                   .name = "倉庫",
                   .method = 1,
                   .acquired = {1989, 1, 8},
                   .life = 31,
                   .cost = 25000000}, // first day of Heisei
    // Declining balance.
    DemoAssetEntry{.kanri = "B201",
                   .account = "1540",
                   .name = "旧型プレス機",
                   .method = 2,
                   .acquired = {2006, 7, 1},
                   .life = 17,
                   .cost = 8765432,
                   .additionalPercent = 10}, // old, not yet at 5 %
    DemoAssetEntry{.kanri = "B202",
                   .account = "1540",
                   .name = "印刷機",
                   .method = 2,
                   .acquired = {2003, 4, 10},
                   .life = 15,
                   .cost = 6000000}, // old, in its five years
    DemoAssetEntry{.kanri = "B203",
                   .account = "1560",
                   .name = "旧複合機",
                   .method = 2,
                   .acquired = {1995, 9, 1},
                   .life = 5,
                   .cost = 1800000}, // old, five years over
    DemoAssetEntry{.kanri = "B204",
                   .account = "1540",
                   .name = "包装機",
                   .method = 2,
                   .acquired = {2010, 6, 1},
                   .life = 15,
                   .cost = 9000000}, // 250 %, on the revised rate since an earlier year
    DemoAssetEntry{.kanri = "B205",
                   .account = "1540",
                   .name = "自動検査装置",
                   .method = 2,
                   .acquired = {2012, 4, 1},
                   .life = 10,
                   .cost = 4000000}, // first day of 200 %
    DemoAssetEntry{.kanri = "B206",
                   .account = "1540",
                   .name = "梱包機",
                   .method = 2,
                   .acquired = {2012, 3, 31},
                   .life = 12,
                   .cost = 3000000}, // last day of 250 %
    DemoAssetEntry{.kanri = "B207",
                   .account = "1550",
                   .name = "配送用トラック",
                   .method = 2,
                   .acquired = {2012, 6, 1},
                   .life = 12,
                   .cost = 5000000,
                   .elect250 = true}, // kept at 250 % by election
    DemoAssetEntry{.kanri = "B208",
                   .account = "1540",
                   .name = "溶接ロボット",
                   .method = 2,
                   .acquired = {2010, 10, 1},
                   .life = 15,
                   .cost = 7000000,
                   .elect200 = true}, // moved to 200 % by election
    DemoAssetEntry{.kanri = "B209",
                   .account = "1560",
                   .name = "サーバー機器",
                   .method = 2,
                   .acquired = {2018, 4, 1},
                   .life = 8,
                   .cost = 1000000}, // the guarantee test switches to the revised rate this year
    DemoAssetEntry{.kanri = "B210",
                   .account = "1540",
                   .name = "研磨機",
                   .method = 2,
                   .acquired = {2021, 9, 1},
                   .life = 10,
                   .cost = 2500000}, // 200 %, above the guarantee amount
    DemoAssetEntry{.kanri = "B211",
                   .account = "1560",
                   .name = "パソコン",
                   .method = 2,
                   .acquired = {2023, 6, 1},
                   .life = 2,
                   .cost = 280000}, // useful life 2: no guarantee rate
    DemoAssetEntry{.kanri = "B212",
                   .account = "1540",
                   .name = "射出成形機",
                   .method = 2,
                   .acquired = {2011, 4, 1},
                   .life = 16,
                   .cost = 10000000,
                   .revisedCostEntered = true}, // revised cost typed in
    // Equal amortisation.
    DemoAssetEntry{.kanri = "C301",
                   .account = "1710",
                   .name = "公共施設負担金",
                   .method = 3,
                   .acquired = {2021, 7, 1},
                   .life = 5,
                   .cost = 1200000},
    DemoAssetEntry{.kanri = "C302",
                   .account = "1710",
                   .name = "ソフト導入権利金",
                   .method = 3,
                   .acquired = {2023, 9, 1},
                   .life = 5,
                   .cost = 600000},
    // Lump-sum assets of several years, and one without a date.
    DemoAssetEntry{.kanri = "D401",
                   .account = "1570",
                   .name = "事務用椅子一式",
                   .method = 4,
                   .acquired = {2023, 5, 10},
                   .life = 3,
                   .cost = 150000},
    DemoAssetEntry{.kanri = "D402",
                   .account = "1570",
                   .name = "書類棚",
                   .method = 4,
                   .acquired = {2022, 11, 1},
                   .life = 3,
                   .cost = 120000},
    DemoAssetEntry{.kanri = "D403",
                   .account = "1570",
                   .name = "タブレット端末",
                   .method = 4,
                   .acquired = {2021, 12, 15},
                   .life = 3,
                   .cost = 180001},
    DemoAssetEntry{.kanri = "D404",
                   .account = "1570",
                   .name = "応接家具",
                   .method = 4,
                   .acquired = {2020, 8, 1},
                   .life = 3,
                   .cost = 160000},
    DemoAssetEntry{.kanri = "D405",
                   .account = "1570",
                   .name = "ＬＥＤ照明器具",
                   .method = 4,
                   .acquired = {},
                   .life = 3,
                   .cost = 100000},
    // Small-amount assets on both ends of the year and just outside it.
    DemoAssetEntry{.kanri = "E501",
                   .account = "1561",
                   .name = "シュレッダー",
                   .method = 5,
                   .acquired = {2023, 4, 1},
                   .life = 5,
                   .cost = 98000},
    DemoAssetEntry{.kanri = "E502",
                   .account = "1561",
                   .name = "プロジェクター",
                   .method = 5,
                   .acquired = {2024, 3, 31},
                   .life = 5,
                   .cost = 280000},
    DemoAssetEntry{.kanri = "E503",
                   .account = "1561",
                   .name = "書庫キャビネット",
                   .method = 5,
                   .acquired = {2023, 3, 31},
                   .life = 15,
                   .cost = 150000},
    DemoAssetEntry{.kanri = "E504",
                   .account = "1561",
                   .name = "電話機",
                   .method = 5,
                   .acquired = {2024, 4, 1},
                   .life = 6,
                   .cost = 60000},
    DemoAssetEntry{.kanri = "E505",
                   .account = "1561",
                   .name = "SERVER RACK 42U UNIT",
                   .method = 5,
                   .acquired = {2023, 7, 7},
                   .life = 15,
                   .cost = 250000}, // 20 single-byte characters
    DemoAssetEntry{.kanri = "E506",
                   .account = "1562",
                   .name = "LAN配線工事一式追加",
                   .method = 5,
                   .acquired = {2023, 11, 20},
                   .life = 10,
                   .cost = 190000}, // a kanji on bytes 16-17
    // Leases.
    DemoAssetEntry{.kanri = "F601",
                   .account = "1580",
                   .name = "複合機（リース）",
                   .method = 6,
                   .acquired = {2020, 10, 1},
                   .life = 5,
                   .cost = 2400000},
    DemoAssetEntry{.kanri = "F602",
                   .account = "1580",
                   .name = "営業車（リース）",
                   .method = 6,
                   .acquired = {2022, 7, 1},
                   .life = 4,
                   .cost = 3600000,
                   .residualGuarantee = 500000},
    // Not depreciated: in no schedule.
    DemoAssetEntry{.kanri = "Z001",
                   .account = "1590",
                   .name = "本社用地",
                   .method = 0,
                   .acquired = {1980, 5, 1},
                   .life = 0,
                   .cost = 30000000},
};

// The name arrays must come before kAssetPools and keep static storage, because the constexpr
// pools are built from them. The size is written out: one name too many does not compile, but one
// too few leaves a null pointer at the end, so change the number together with the list.
constexpr std::array<const char*, 4> kBuildingNames{"事務所", "倉庫", "車庫", "社宅"};
constexpr std::array<const char*, 4> kFacilityNames{"電気設備", "給排水設備", "空調設備", "昇降機"};
// Paired with account 1560 under method 1, while kEquipmentNames uses the same account under
// method 2. Generated registers can therefore hold one account with both methods.
constexpr std::array<const char*, 4> kFurnitureNames{"事務机", "応接セット", "金庫", "陳列棚"};
// With two names, a third asset drawn from this pool has to repeat one, so a name does not
// identify an asset. The same holds for kDeferredNames.
constexpr std::array<const char*, 2> kSoftwareNames{"会計ソフト", "業務システム"};
// The longest names in these arrays, such as コンプレッサー, have 7 double-byte characters, 14 bytes in
// CP932. As listed, no pool name reaches bytes 16-17, where A109 and E506 of the hand-written
// register place a kanji; that case depends on those rows.
constexpr std::array<const char*, 5> kMachineNames{"製造ライン", "ＮＣ旋盤", "コンプレッサー", "検査装置", "包装機"};
constexpr std::array<const char*, 3> kVehicleNames{"営業車", "軽トラック", "フォークリフト"};
constexpr std::array<const char*, 3> kEquipmentNames{"複合機", "サーバー", "ノートパソコン"};
constexpr std::array<const char*, 2> kDeferredNames{"施設負担金", "権利金"};
constexpr std::array<const char*, 3> kLumpSumNames{"事務椅子", "スチール棚", "タブレット"};
// Goes with account 1561, whose name takes two lines on the small-amount schedule. No pool uses
// account 1562, so the case where the name is too long and is left out comes only from E506.
constexpr std::array<const char*, 4> kSmallNames{"プリンター", "モニター", "電話機", "掃除機"};
constexpr std::array<const char*, 3> kLeaseNames{"リース複合機", "リース車両", "リース設備"};

// Each row ties a depreciation method to an account and the names that suit it; the numbers are
// those of .method in kEveryCaseRegister. Methods 1 to 6 each have at least one pool: four for
// method 1, three for method 2 and one for each of the others. Method 0 has none, so land appears
// only as Z001. An account is not a unique key here, since 1560 occurs twice; search by method and
// account together.
constexpr std::array kAssetPools{
    DemoAssetPool{1, "1510", kBuildingNames},  DemoAssetPool{1, "1520", kFacilityNames},
    DemoAssetPool{1, "1560", kFurnitureNames}, DemoAssetPool{1, "1610", kSoftwareNames},
    DemoAssetPool{2, "1540", kMachineNames},   DemoAssetPool{2, "1550", kVehicleNames},
    DemoAssetPool{2, "1560", kEquipmentNames}, DemoAssetPool{3, "1710", kDeferredNames},
    DemoAssetPool{4, "1570", kLumpSumNames},   DemoAssetPool{5, "1561", kSmallNames},
    DemoAssetPool{6, "1580", kLeaseNames},
};

// Listed in this order under the maker's key, so that a lookup must pick the right major.
constexpr std::array kProductVersions{
    DemoProductVersion{"14", "14.2.0"},
    DemoProductVersion{"15", "15.0.3"},
};

// A single record and not a table, since the office is shared by the whole demo and does not
// belong to one company.
constexpr DemoOffice kOffice{"見本会計事務所", "東京都千代田区見本町１－１－１", "03-0000-0000"};

} // namespace

// Turns a catalog date into the day number used by TDateTime, which counts from 1899/12/30. For
// example, 2023/04/01 becomes 45017, with no time part.
TDateTime DayOf(const DemoDate& date)
{
    // Year 0 means that no date was given, as in D405 with its empty .acquired, and month and day
    // are then ignored. The test must come first because EncodeDate cannot encode year 0. The
    // result 0 is also the number of 1899/12/30, so that day cannot be told from an empty date.
    return date.year == 0 ? 0 : EncodeDate(date.year, date.month, date.day);
}

// Like the other spans below, this one views an array with static storage, so it stays valid for
// the whole run and can be kept by the caller. The data is constant-initialised, so calling it
// during the start-up of another static object is fine too.
std::span<const DemoOperatorEntry> DemoOperators()
{
    return kOperators;
}

// The span takes its length from the array, so adding a level needs no change here or in a caller
// that loops over the span.
std::span<const DemoJobLevel> DemoJobLevels()
{
    return kJobLevels;
}

// Returns the rows of all company types together. The caller has to apply the type mask, or an
// individual would also receive corporation accounts such as 3310.
std::span<const DemoAccount> DemoAccounts()
{
    return kAccounts;
}

std::span<const DemoBranch> DemoBranches()
{
    return kBranches;
}

// The companies do not share one layout or fiscal year: 0004 has version 14.2 and a year starting
// 2022/04/01, and 0003 runs from 2023/01/01. Take both from the entry instead of assuming those of
// the first row.
std::span<const DemoCompanyEntry> DemoCompanies()
{
    return kCompanies;
}

// Returns a reference to the constant itself. A caller that needs a variation must copy the entry
// and change the copy.
const DemoCompanyEntry& DemoPlainCorporation()
{
    return kPlainCorporation;
}

// The dates are absolute, so the rows show their intended cases only for the year 2023/04/01 -
// 2024/03/31. With the year of company 0004, which ends on 2023/03/31, E503 would fall inside the
// year and E501 outside it, the reverse of what they are there for.
std::span<const DemoAssetEntry> DemoEveryCaseRegister()
{
    // B207 and B208 carry transitional elections, which a register of the older layout cannot
    // hold, so these rows need a company with the newer one. A104 and A105 share cost and useful
    // life, so a difference between their results comes from the one day between their dates.
    return kEveryCaseRegister;
}

// The pools carry no dates, costs or useful lives; whoever draws from them has to supply values
// that fit the pool's method.
std::span<const DemoAssetPool> DemoAssetPools()
{
    return kAssetPools;
}

// The first row is the older version, so taking the front of the span gives 14 and not 15. The
// majors are text here but numbers in kCompanies: "14" with 14.2.0 corresponds to company 0004,
// and "15" with 15.0.3 to the others.
std::span<const DemoProductVersion> DemoProductVersions()
{
    return kProductVersions;
}

const DemoOffice& DemoOfficeInfo()
{
    return kOffice;
}

} // namespace rendo
