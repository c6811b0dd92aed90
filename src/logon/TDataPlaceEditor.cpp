/*
 * Carries out the edits of the data places on an in-memory list and writes them to the system
 * database at once. An edit checks the row by the same rules as ActionsAt, asks the user where it
 * needs to, changes the record and sets its EditState; Store then has the list write the marked
 * records. The EditState matters beyond marking: New and Deleted also make or drop the slots of
 * the place. When writing fails, Store reads the list again, so no half-done edit stays in memory.
 */
#include "TDataPlaceEditor.h"

#include "data/DbErrorLog.h"
#include "data/SharedSettings.h"
#include "data/TDM.h"
#include "data/firebird/FbError.h"
#include "data/firebird/FbStatement.h"
#include "data/firebird/TransactionScope.h"
#include "shell/SettingsText.h"
#include "util/Cp932.h"
#include "util/InputService.h"
#include "util/MessageService.h"
#include "util/ShiftJisText.h"
#include "util/TMessage2InfoRec.h"

#include <algorithm>
#include <vector>

namespace rendo {

namespace {

// Counted in characters, not bytes: 20 double-byte characters make 40 bytes in CP932. It serves
// both as the limit of the input box and as the cut in CheckedName.
constexpr int kNameLength = 20;
// Kinds of the structured message box.
constexpr int kInformation = 2;
constexpr int kConfirmation = 3;

// A message of the dialog: information, or confirmation with OK and Cancel.
int ShowPlaceMessage(int kind, const QString& line1, const QString& line2 = QString())
{
    TMessage2InfoRec info;
    InitMessage2Info(kind, info);
    info.Lines[0].Text = line1;
    info.Lines[1].Text = line2;
    return ShowMessage2(info);
}

bool IsNamed(const TDataPlaceRec& place)
{
    // An empty name and one of blanks alone both count as unnamed, since neither has a byte other
    // than a blank.
    return place.NAME.find_first_not_of(' ') != std::string::npos;
}

// A folder of the system database as the file operations of the connection mode take it.
std::string FileOperationPath(const std::string& folder)
{
    return Shared().ConnectionMode == TConnectionMode::StandAlone ? NativeFolder(folder) : folder;
}

// True with the typed name (CP932) in name; false after telling the user why it cannot be used.
bool CheckedName(const QString& typed, std::string& name)
{
    // The input box limits the length; the answer is still cut to what the column holds.
    const QString text = typed.left(kNameLength);
    // Cleared by ToCp932 when a character has no CP932 form. It is tested after the check for an
    // empty name, so that case gets its own message.
    bool lossless = true;
    name = ToCp932(text, &lossless);
    if (TrimZenkaku(name).empty()) {
        ShowPlaceMessage(kInformation, QStringLiteral("名称が入力されていません。"));
        return false;
    }
    // A line break would split the name list of the data selection, and a character without
    // a Shift_JIS form would be stored as "?".
    const bool control =
        std::any_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
    // The control test covers the whole Unicode category, so a tab is refused as well as a line
    // break.
    if (!lossless || control) {
        ShowPlaceMessage(kInformation, QStringLiteral("名称に使用できない文字が含まれています。"));
        return false;
    }
    return true;
}

// The name the user types, checked; nothing when cancelled or refused.
std::optional<std::string> AskName(const QString& caption, const QString& prompt, const QString& initial)
{
    InputRequest request;
    request.caption = caption;
    request.prompt = prompt;
    request.initialText = initial;
    request.maxLength = kNameLength;
    const InputAnswer answer = AskInput(request);
    std::string name;
    // A cancelled box ends here without a message, as CheckedName is not reached. CheckedName
    // fills name even when it refuses, so name may be used only after it has returned true.
    if (!answer.accepted || !CheckedName(answer.text, name)) {
        return std::nullopt;
    }
    return name;
}

} // namespace

bool TDataPlaceEditor::Load()
{
    // Loads the unnamed places too: they are the free entries that NewPlace fills. A failed load
    // leaves the list empty, and ActionsAt then offers nothing.
    m_loaded = m_list.LoadPlaces(false);
    return m_loaded;
}

// The pointer leads into the list's vector and is good only until the list is loaded again, so the
// edits fetch it anew after a question to the user.
TDataPlaceRec* TDataPlaceEditor::PlaceAt(int row)
{
    std::vector<TDataPlaceRec>& places = m_list.Places();
    return row >= 0 && row < static_cast<int>(places.size()) ? &places[static_cast<std::size_t>(row)] : nullptr;
}

TDataPlaceEditor::Actions TDataPlaceEditor::ActionsAt(int row) const
{
    const int count = static_cast<int>(m_list.Places().size());
    if (row < 0 || row >= count) {
        return {};
    }
    const TDataPlaceRec& place = m_list.Places()[static_cast<std::size_t>(row)];
    const bool named = IsNamed(place);
    // In the order newPlace, rename, remove, up, down. The named standard place at row 0 of 100
    // gives false, true, false, false, true.
    return {!named, named, named && place.REC != TDataPlaceRec::StandardRec, row > 0, row < count - 1};
}

// The user gives just the name; the folder comes from the PATH the record already has. The folder
// is dealt with before the record is touched, so a failure there leaves the place unnamed.
std::optional<std::int32_t> TDataPlaceEditor::NewPlace(int row)
{
    const TDataPlaceRec* current = PlaceAt(row);
    if (!current || IsNamed(*current)) {
        return std::nullopt;
    }
    const std::optional<std::string> name =
        AskName(QStringLiteral("新規作成"), QStringLiteral("新しく作成するデータ管理フォルダの名称を入力して下さい。"),
                QString());
    if (!name) {
        return std::nullopt;
    }
    TDataPlaceRec& place = *PlaceAt(row);
    const int mode = Shared().ConnectionMode;
    const std::string folder = FileOperationPath(place.PATH);
    // An existing folder is reported but accepted, and the place still gets its name. This also
    // lets the edit be repeated after a failed store, which leaves the folder behind.
    if (DM().DataDirExists(folder, mode)) {
        ShowPlaceMessage(kInformation, QStringLiteral("既にデータサーバーにフォルダが作成されています。"));
    } else if (!DM().DataForceDir(folder, mode)) {
        ShowPlaceMessage(kInformation, QStringLiteral("データサーバーへフォルダの作成に失敗しました。"));
        return std::nullopt;
    }
    place.NAME = *name;
    // New, unlike Changed, makes StorePlaces create the slots as well as save the name.
    place.EditState = TPlaceEditState::New;
    return Store(place.REC);
}

// Changes the name alone; the folder and the slots stay. Confirming the old name unchanged still
// writes the record.
std::optional<std::int32_t> TDataPlaceEditor::RenamePlace(int row)
{
    const TDataPlaceRec* current = PlaceAt(row);
    if (!current || !IsNamed(*current)) {
        return std::nullopt;
    }
    const std::optional<std::string> name =
        AskName(QStringLiteral("名称の変更"), QStringLiteral("データ管理フォルダの名称を入力して下さい。"),
                FromCp932(current->NAME));
    if (!name) {
        return std::nullopt;
    }
    TDataPlaceRec& place = *PlaceAt(row);
    place.NAME = *name;
    place.EditState = TPlaceEditState::Changed;
    return Store(place.REC);
}

std::optional<std::int32_t> TDataPlaceEditor::DeletePlace(int row)
{
    const TDataPlaceRec* place = PlaceAt(row);
    if (!place || !IsNamed(*place) || place->REC == TDataPlaceRec::StandardRec) {
        return std::nullopt;
    }
    const std::int32_t rec = place->REC;
    // Checked before the confirmation, so the user is not asked about a deletion that would then
    // be refused.
    if (HoldsData(rec)) {
        ShowPlaceMessage(
            kInformation, QStringLiteral("このフォルダ配下には会計データが存在しているため削除することが出来ません。"),
            QStringLiteral("どうしても削除を行いたい場合は、配下の会計データをすべて削除してから処理して下さい。"));
        return std::nullopt;
    }
    const int answer = ShowPlaceMessage(
        kConfirmation, QStringLiteral("[%1]を削除します。よろしいですか？").arg(FromCp932(place->NAME)));
    if (answer != mrOk) {
        return std::nullopt;
    }
    TDataPlaceRec& deleted = *PlaceAt(row);
    // Deleting means taking the name away: the record keeps its REC, PATH and position and can be
    // named again by NewPlace. The folder on the disk is not removed.
    deleted.NAME.clear();
    deleted.EditState = TPlaceEditState::Deleted;
    return Store(rec);
}

std::optional<std::int32_t> TDataPlaceEditor::MovePlace(int row, int step)
{
    const int target = row + step;
    std::vector<TDataPlaceRec>& places = m_list.Places();
    if (row < 0 || target < 0 || target >= static_cast<int>(places.size())) {
        return std::nullopt;
    }
    std::swap(places[static_cast<std::size_t>(row)], places[static_cast<std::size_t>(target)]);
    // Numbers by position and not just the two swapped places, so gaps and duplicates go too:
    // stored orders 5, 5, 9 become 1, 2, 3. Places whose number already fits are not marked and
    // not written.
    for (std::size_t i = 0; i < places.size(); ++i) {
        const auto order = static_cast<std::int32_t>(i + 1);
        if (places[i].ORDERKBN != order) {
            places[i].ORDERKBN = order;
            // New and Deleted must survive, because overwriting them with Changed would lose the
            // work on the slots.
            if (places[i].EditState == TPlaceEditState::Unchanged) {
                places[i].EditState = TPlaceEditState::Changed;
            }
        }
    }
    // After the swap the moved place is at target; its REC keeps it current in the grid.
    return Store(places[static_cast<std::size_t>(target)].REC);
}

bool TDataPlaceEditor::HoldsData(std::int32_t rec)
{
    // The slot folders are read first and looked at afterwards: on a server, looking at a
    // folder is itself a statement of the system database.
    std::vector<std::string> folders;
    TDM& dm = DM();
    try {
        TransactionScope scope(dm.IBTransactionDEF);
        FbStatement query(dm.IBDatabaseDEF, dm.IBTransactionDEF);
        query.setSql("SELECT PASNAME FROM DATALIST_EX WHERE (DATAPLACEREC=:REC) ORDER BY REC");
        query.param("REC").setInteger(rec);
        for (query.open(); !query.eof(); query.next()) {
            folders.push_back(query.field("PASNAME").asText());
        }
        query.close();
        scope.commit();
    } catch (const EFirebirdError& error) {
        // Whatever could not be read may hold data.
        ReportDbError(error, "TDataPlaceBox.DeletePlace", QStringLiteral("データリストの取得に失敗しました。"));
        return true;
    }
    // The existence of one slot folder is enough, whatever is in it, and the search stops there.
    // Slots with a blank folder are passed over, and a place without slots gives false.
    return std::any_of(folders.begin(), folders.end(), [&dm](const std::string& folder) {
        return !TrimBlanks(folder).empty() && dm.DataDirExists(FileOperationPath(folder), Shared().ConnectionMode);
    });
}

// Returns rec after a failed store as well, so the dialog refreshes and shows the list as read
// again.
std::int32_t TDataPlaceEditor::Store(std::int32_t rec)
{
    try {
        m_list.StorePlaces();
    } catch (const EFirebirdError& error) {
        ReportDbError(error, "TDataPlaceBox.StorePlaces", QStringLiteral("データの場所の更新に失敗しました。"));
        // Without this the changed record would keep its EditState and be written along with the
        // next edit.
        Load();
    }
    return rec;
}

} // namespace rendo
