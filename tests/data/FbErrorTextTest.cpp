#include "data/FbErrorText.h"
#include "util/Cp932.h"

#include <gtest/gtest.h>

#include <set>

namespace rendo {
namespace {

const QString kNoText = QStringLiteral(" ");

// The explained codes, built from their ranges rather than copied from the table, so a
// dropped or stray row shows up.
std::set<long long> ExplainedCodes()
{
    const std::set<long long> gaps = {335544379, 335544385, 335544387, 335544398, 335544399, 335544400,
                                      335544401, 335544402, 335544417, 335544422, 335544423, 335544440,
                                      335544448, 335544449, 335544468, 335544505};
    std::set<long long> codes;
    for (long long code = 335544321; code <= 335544701; ++code) {
        if (!gaps.contains(code)) {
            codes.insert(code);
        }
    }
    codes.insert({335544788, 336330766, 336330817});
    return codes;
}

TEST(FbErrorTextTest, FixedWordingsReadExactly)
{
    struct Case
    {
        long long code;
        int sqlCode;
        const char* text;
    };
    const Case cases[] = {
        {335544321, -802, "（算術式の例外，数値のオーバーフロー，文字列の切り捨てのいずれかが発生しました）"},
        {335544325, -902, "（データベースの接続または作成に関するパラメータが間違っています）"},
        {335544333, -902, "（isc 内部のソフトウェア一貫性チェック）"},
        {335544336, -913, "（デッドロック：変更できません。）"},
        {335544344, -902, "（ファイルの入出力エラーが発生しました）"},
        {335544345, -901, "（NO WAIT トランザクションのロックが衝突しています）"},
        {335544349, -803, "（指定のコード（索引）は既に登録されています。『索引は重複値を格納できません』）"},
        {335544466, -530,
         "（他のテーブルが参照しているか？ "
         "又は、マスターが登録されていません。,『キーの追加・削除・変更はできません』）"},
        {335544472, -902, "（ユーザー名とパスワードが定義されていません。）"},
        {335544569, -104, "（動的SQL エラー）"},
        {335544665, -803, "（同じコードが登録されています。「PRIMARY KEY またはUNIQUE KEY 制約に違反」）"},
        {335544788, -901,
         "（操作を実行することができません。データベースのSYSDBAか所有者のどちらかでなければなりません。）"},
        {336330766, -901, "（データベースの上書きはできません。）"},
        {336330817, -902, "（ディレクトリ名・データーベスに全角文字は使用できません。）"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetFbErrorText(c.code, c.sqlCode), QString::fromUtf8(c.text)) << c.code;
    }
    // Unconditional rows ignore the SQL code.
    EXPECT_EQ(GetFbErrorText(335544336, 0), QString::fromUtf8("（デッドロック：変更できません。）"));
    EXPECT_EQ(GetFbErrorText(336330766, -902), QString::fromUtf8("（データベースの上書きはできません。）"));
}

TEST(FbErrorTextTest, ConditionalRowsOnlyWithTheirSqlCode)
{
    EXPECT_NE(GetFbErrorText(335544788, -901), kNoText);
    EXPECT_EQ(GetFbErrorText(335544788, -902), kNoText);
    EXPECT_EQ(GetFbErrorText(335544788, 0), kNoText);
    EXPECT_NE(GetFbErrorText(336330817, -902), kNoText);
    EXPECT_EQ(GetFbErrorText(336330817, -901), kNoText);
    EXPECT_EQ(GetFbErrorText(336330817, 0), kNoText);
}

TEST(FbErrorTextTest, UnknownCodesGiveOneSpace)
{
    const long long codes[] = {0, -1, 335544320, 335544379, 335544505, 335544702, 335544721, 336330765, 336330818};
    for (long long code : codes) {
        EXPECT_EQ(GetFbErrorText(code, -901), kNoText) << code;
    }
}

// Every explained code has a bracketed text without message placeholders that survives
// the Shift_JIS error log; every other code around them has none.
TEST(FbErrorTextTest, ExactlyTheKnownCodesAreExplained)
{
    const std::set<long long> explained = ExplainedCodes();
    ASSERT_EQ(explained.size(), 368u);
    auto check = [&](long long code, int sqlCode) {
        const QString text = GetFbErrorText(code, sqlCode);
        if (!explained.contains(code)) {
            EXPECT_EQ(text, kNoText) << code;
            return;
        }
        EXPECT_TRUE(text.startsWith(QStringLiteral("（")) && text.endsWith(QStringLiteral("）"))) << code;
        EXPECT_GT(text.size(), 2) << code;
        EXPECT_FALSE(text.contains(u'@') || text.contains(QChar(0xFF20))) << code;
        bool lossless = false;
        ToCp932(text, &lossless);
        EXPECT_TRUE(lossless) << code;
    };
    for (long long code = 335544300; code <= 335544800; ++code) {
        check(code, code == 335544788 ? -901 : -999);
    }
    for (long long code = 336330700; code <= 336330900; ++code) {
        check(code, code == 336330817 ? -902 : -999);
    }
}

} // namespace
} // namespace rendo
