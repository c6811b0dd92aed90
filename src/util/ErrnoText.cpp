/*
 * Turns an errno number into operator wording through a single switch, holding no state, so the
 * result depends only on the number passed in.
 */
#include "util/ErrnoText.h"

#include <cerrno>

namespace rendo {

// Takes the number as an argument and does not read errno itself, so a caller that makes other
// calls first must save errno beforehand, as readWholeFile does after open.
QString ErrnoText(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("ファイルまたはフォルダがありません");
    case EACCES:
    case EPERM:
        return QStringLiteral("アクセスが許可されていません");
    case EROFS:
        return QStringLiteral("読み取り専用の場所です");
    case ENOSPC:
        return QStringLiteral("ディスクの空き容量が足りません");
    case EDQUOT:
        return QStringLiteral("ディスクの使用量の上限を超えています");
    case EFBIG:
        return QStringLiteral("ファイルが大きすぎます");
    case EIO:
        return QStringLiteral("ディスクの読み書きでエラーが発生しました");
    case ENAMETOOLONG:
        return QStringLiteral("ファイル名またはパスが長すぎます");
    case ENOTDIR:
        return QStringLiteral("パスの途中にフォルダでないものがあります");
    case EISDIR:
        return QStringLiteral("同じ名前のフォルダがあります");
    case ELOOP:
        return QStringLiteral("シンボリックリンクが多すぎるか循環しています");
    case EEXIST:
        return QStringLiteral("同じ名前のファイルがあります");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("ファイルが使用中です");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("開いているファイルが多すぎます");
    case EXDEV:
        return QStringLiteral("別のドライブには移動できません");
    case EINVAL:
        return QStringLiteral("この場所ではその操作を行えません");
    case ENOMEM:
        return QStringLiteral("メモリが足りません");
    // Any unlisted number stays visible for diagnosis: 0 has no case of its own and gives "エラー番号
    // 0".
    default:
        return QStringLiteral("エラー番号 %1").arg(error);
    }
}

} // namespace rendo
