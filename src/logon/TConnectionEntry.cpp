#include "TConnectionEntry.h"

#include "data/SharedSettings.h"
#include "shell/SettingsText.h"
#include "util/Cp932.h"
#include "util/MessageService.h"
#include "util/ShiftJisText.h"

namespace rendo {

namespace {

void Refuse(const QString& text)
{
    ShowMessage(MessageKind::Error, text, mbYes);
}

} // namespace

TConnectionEntry::TConnectionEntry(TAppIniSettings settings) : m_settings(std::move(settings)) {}

// "C:" to "Z:", the drive letters of a Windows computer.
QStringList TConnectionEntry::Drives()
{
    QStringList drives;
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        drives << QStringLiteral("%1:").arg(QLatin1Char(letter));
    }
    return drives;
}

// The SERVER section, whatever the current mode: the dialog sets up the database server.
TConnectionEntry::Fields TConnectionEntry::Read()
{
    m_settings.ReadConnectionSection(TConnectionMode::ClientServer);
    const TSharedSettings& shared = Shared();
    m_readFolder = shared.SystemDataFolder;
    const QString folder = FromCp932(m_readFolder);
    const QString drive = FromCp932(UpperSettingText(DriveOf(m_readFolder)));
    m_shown.drive = Drives().contains(drive) ? drive : QString();
    m_shown.folder = folder.mid(m_shown.drive.size());
    return {FromCp932(shared.DatabaseHost), m_shown.drive, m_shown.folder, FromCp932(shared.DatabaseUser),
            FromCp932(shared.DatabasePassword)};
}

// What the file is to hold: the folder as read when it was left as shown (letter case and
// all), else as typed.
std::string TConnectionEntry::StoredFolder(const Fields& fields) const
{
    if (fields.drive == m_shown.drive && fields.folder == m_shown.folder) {
        return m_readFolder;
    }
    const std::string folder = ToCp932(fields.drive + fields.folder);
    return fields.drive.isEmpty() ? folder : LowerSettingText(folder);
}

// Checks in the order of the fields, then stores and writes.
TConnectionEntry::Outcome TConnectionEntry::Accept(const Fields& fields)
{
    TSharedSettings& shared = Shared();
    const bool standAlone = shared.ConnectionMode == TConnectionMode::StandAlone;
    // Client/server needs the server's name; stand-alone has no host at all.
    const std::string host = TrimBlanks(LowerSettingText(ToCp932(fields.host)));
    if (!standAlone && host.empty()) {
        Refuse(QStringLiteral("コンピュータ名が指定されていません。\r入力してください。"));
        return {false, true};
    }
    const std::string user = UpperSettingText(ToCp932(fields.user));
    if (user.empty()) {
        Refuse(QStringLiteral("データベースのユーザーが指定されていません。\r入力してください。"));
        return {};
    }
    const std::string password = LowerSettingText(ToCp932(fields.password));
    if (password.empty()) {
        Refuse(QStringLiteral("データベースのパスワードが指定されていません。\r入力してください。"));
        return {};
    }

    shared.DatabaseHost = standAlone ? std::string() : host;
    shared.SystemDataFolder = StoredFolder(fields);
    shared.DatabaseUser = user;
    shared.DatabasePassword = password;
    shared.HostedDesktop = false;
    if (!m_settings.SaveConnectionSettings()) {
        ShowMessage(MessageKind::Error,
                    QStringLiteral("設定ファイルに書き込めませんでした。\r%1").arg(m_settings.errorString()), mbOK);
        return {};
    }
    return {true, false};
}

} // namespace rendo
