// The reasons of failed file operations in the operator's words: a phrase of its own for each
// errno a save meets, a number for any other, and never the system's English text.

#include "util/ErrnoText.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace rendo {
namespace {

TEST(ErrnoTextTest, GivesAJapanesePhraseForTheErrorsOfFilesAndANumberForOthers)
{
    struct Case
    {
        int error;
        QString text;
    };
    const Case cases[] = {
        {ENOENT, QStringLiteral("ファイルまたはフォルダがありません")},
        {EACCES, QStringLiteral("アクセスが許可されていません")},
        {EPERM, QStringLiteral("アクセスが許可されていません")},
        {EROFS, QStringLiteral("読み取り専用の場所です")},
        {ENOSPC, QStringLiteral("ディスクの空き容量が足りません")},
        {EDQUOT, QStringLiteral("ディスクの使用量の上限を超えています")},
        {EIO, QStringLiteral("ディスクの読み書きでエラーが発生しました")},
        {ENAMETOOLONG, QStringLiteral("ファイル名またはパスが長すぎます")},
        {ENOTDIR, QStringLiteral("パスの途中にフォルダでないものがあります")},
        {EISDIR, QStringLiteral("同じ名前のフォルダがあります")},
        {ELOOP, QStringLiteral("シンボリックリンクが多すぎるか循環しています")},
        {EEXIST, QStringLiteral("同じ名前のファイルがあります")},
        {EBUSY, QStringLiteral("ファイルが使用中です")},
        {ETXTBSY, QStringLiteral("ファイルが使用中です")},
        {EMFILE, QStringLiteral("開いているファイルが多すぎます")},
        {ENFILE, QStringLiteral("開いているファイルが多すぎます")},
        {ECONNRESET, QStringLiteral("エラー番号 %1").arg(ECONNRESET)},
        {0, QStringLiteral("エラー番号 0")},
        {-5, QStringLiteral("エラー番号 -5")},
        {100000, QStringLiteral("エラー番号 100000")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrnoText(c.error), c.text) << c.error;
    }
}

} // namespace
} // namespace rendo
