/*
 * Examines, step by step, what an export needs on this machine, prints a marked line for each
 * finding and ends with status 0 or 2. run() keeps a fixed order because later steps use what
 * earlier ones leave behind: the program's description in AppInfo(), then the connection settings
 * in Shared(), then the open system database, which the operators and data sets are read from. The
 * steps mostly return a CheckLine; report() prints it and remembers an NG in m_failed. The
 * engine's module and its temporary lock folder live until the destructor, which takes them down
 * in that order.
 */
#include "InstallationCheck.h"

#include "DataSetEligibility.h"
#include "HeadlessMessageService.h"
#include "data/DataPaths.h"
#include "data/DataSetHolderLock.h"
#include "data/FbErrorText.h"
#include "data/SharedSettings.h"
#include "data/TDM.h"
#include "data/TDataInfomation.h"
#include "data/TDataStatus.h"
#include "data/firebird/FbEnvironment.h"
#include "data/firebird/FbError.h"
#include "data/firebird/FbStatement.h"
#include "data/firebird/TransactionScope.h"
#include "export/ProductRegistry.h"
#include "export/TComDataExport.h"
#include "logon/AppIniCreate.h"
#include "logon/ServerFileProcedures.h"
#include "platform/MachineRegistry.h"
#include "platform/NamedMutex.h"
#include "platform/SystemFolders.h"
#include "selection/DataListTables.h"
#include "selection/TDataSentakuListCtl.h"
#include "shell/AppEnvironment.h"
#include "shell/SettingsText.h"
#include "shell/SystemDatabaseExposure.h"
#include "shell/SystemSettings.h"
#include "shell/TAppInfoRec.h"
#include "util/Cp932.h"
#include "util/IniFile.h"
#include "util/ShiftJisText.h"
#include "util/Version.h"

#include <QStringList>
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fontconfig/fontconfig.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rendo {
namespace {

namespace fs = std::filesystem;

QString Shown(const std::string& path)
{
    // Paths are bytes in the locale's encoding. Texts from the registry file, the host setting and
    // the database go through FromCp932 instead.
    return QString::fromLocal8Bit(path.c_str());
}

CheckLine Ok(const QString& subject, const QString& text)
{
    return {CheckLine::Mark::Ok, subject, text};
}

CheckLine Ng(const QString& subject, const QString& text)
{
    return {CheckLine::Mark::Ng, subject, text};
}

bool IsRegularFile(const std::string& path)
{
    // lstat does not follow a symbolic link, so a link counts as no regular file even when its
    // target is one; a path that cannot be looked at counts the same.
    struct stat st = {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A private folder of this user as the start-up wants it (opened by open(false, …), which
// changes nothing), or what the start-up would do about it: make a missing one, narrow one of
// ours that others can enter. Anything else is refused at start-up with open's reason.
template <typename Open>
CheckLine PrivateFolderLine(const QString& subject, const std::string& path, Open open)
{
    // Filled by open when it fails, but shown only in the last case: the two cases before it are
    // ones the start-up settles by itself.
    QString reason;
    const int fd = open(&reason);
    // The descriptor itself is not needed; that the folder could be opened is the whole answer.
    if (fd >= 0) {
        ::close(fd);
        return Ok(subject, Shown(path));
    }
    // Only ENOENT means missing. After another failure of lstat the zeroed st is no directory, so
    // the path falls through to the refusal with open's reason.
    struct stat st = {};
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) {
        return Ok(subject, QStringLiteral("%1（まだありません。起動時に作成されます）").arg(Shown(path)));
    }
    // A link to a folder is no directory for lstat, and a folder of another user fails the owner
    // test; both end in the refusal below.
    if (S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()) {
        return Ok(subject,
                  QStringLiteral("%1（他のユーザーが入れる属性です。起動時に 0700 に直されます）").arg(Shown(path)));
    }
    return Ng(subject, reason + QStringLiteral("フォルダの所有者と属性(0700)を直すか、フォルダを削除して下さい。"));
}

// The nearest folder that exists at or above path: where a missing folder would be made.
std::string ExistingFolderOf(std::string path)
{
    std::error_code ec;
    // Climbs one parent at a time: for /a/b/c with only /a present it tries /a/b/c, /a/b and
    // returns /a. The error code keeps is_directory from throwing on a folder it may not look
    // into.
    while (!path.empty() && !fs::is_directory(path, ec)) {
        const std::string parent = fs::path(path).parent_path().string();
        // The parent of "/" is "/" itself, so an unchanged parent has to end the climb or the loop
        // would never stop. The result is then empty.
        path = parent == path ? std::string() : parent;
    }
    return path;
}

// The fonts' library, opened only by the check of the fonts: the exporter's other runs do not load it
// (nor FreeType, expat and PNG with it). Not closed: fontconfig keeps its configuration for the process.
class Fontconfig
{
public:
    Fontconfig()
    {
        // When the library cannot be loaded, the function pointers stay null and init() answers
        // false; the constructor itself reports nothing.
        m_library = ::dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
        if (m_library) {
            m_init = reinterpret_cast<decltype(m_init)>(::dlsym(m_library, "FcInit"));
            m_patternCreate = reinterpret_cast<decltype(m_patternCreate)>(::dlsym(m_library, "FcPatternCreate"));
            m_patternAddString =
                reinterpret_cast<decltype(m_patternAddString)>(::dlsym(m_library, "FcPatternAddString"));
            m_patternDestroy = reinterpret_cast<decltype(m_patternDestroy)>(::dlsym(m_library, "FcPatternDestroy"));
            m_objectSetCreate = reinterpret_cast<decltype(m_objectSetCreate)>(::dlsym(m_library, "FcObjectSetCreate"));
            m_objectSetAdd = reinterpret_cast<decltype(m_objectSetAdd)>(::dlsym(m_library, "FcObjectSetAdd"));
            m_objectSetDestroy =
                reinterpret_cast<decltype(m_objectSetDestroy)>(::dlsym(m_library, "FcObjectSetDestroy"));
            m_fontList = reinterpret_cast<decltype(m_fontList)>(::dlsym(m_library, "FcFontList"));
            m_fontSetDestroy = reinterpret_cast<decltype(m_fontSetDestroy)>(::dlsym(m_library, "FcFontSetDestroy"));
        }
    }

    // The library is there, offers what the check calls and reads its configuration.
    bool init() const
    {
        // The pointers are tested before m_init() is called at the end of the chain, so a library
        // lacking one of the functions is refused without calling into it.
        return m_init && m_patternCreate && m_patternAddString && m_patternDestroy && m_objectSetCreate &&
               m_objectSetAdd && m_objectSetDestroy && m_fontList && m_fontSetDestroy && m_init();
    }

    // Only after init().
    bool hasFont(const char* family) const
    {
        // Asks for the installed fonts of exactly this family instead of a best match, since
        // fontconfig's matching would offer a substitute for a missing font.
        FcPattern* pattern = m_patternCreate();
        FcObjectSet* objects = m_objectSetCreate();
        // Each link of the chain runs only if the one before it succeeded, so a failed allocation
        // ends as "not found" and the clean-up below frees just what was made.
        const bool built = pattern && objects &&
                           m_patternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family)) &&
                           m_objectSetAdd(objects, FC_FAMILY);
        // The null configuration stands for the current one, which init() has loaded. An empty set
        // is a normal answer and means the family is not installed.
        FcFontSet* fonts = built ? m_fontList(nullptr, pattern, objects) : nullptr;
        const bool found = fonts && fonts->nfont > 0;
        if (fonts) {
            m_fontSetDestroy(fonts);
        }
        if (objects) {
            m_objectSetDestroy(objects);
        }
        if (pattern) {
            m_patternDestroy(pattern);
        }
        return found;
    }

private:
    void* m_library = nullptr;
    // decltype takes only the type from fontconfig's header and makes no reference to the
    // function, so the program needs no link to the library.
    decltype(&FcInit) m_init = nullptr;
    decltype(&FcPatternCreate) m_patternCreate = nullptr;
    decltype(&FcPatternAddString) m_patternAddString = nullptr;
    decltype(&FcPatternDestroy) m_patternDestroy = nullptr;
    decltype(&FcObjectSetCreate) m_objectSetCreate = nullptr;
    decltype(&FcObjectSetAdd) m_objectSetAdd = nullptr;
    decltype(&FcObjectSetDestroy) m_objectSetDestroy = nullptr;
    decltype(&FcFontList) m_fontList = nullptr;
    decltype(&FcFontSetDestroy) m_fontSetDestroy = nullptr;
};

// Whether a program holds a lock on the file (our holder lock, or the engine's on a database it
// has open), looked at with an instant's lock of our own that is let go at once.
bool SomeoneLocks(const std::string& path)
{
    // O_NONBLOCK keeps the open from waiting when the path is a pipe, and O_NOFOLLOW refuses a
    // link. A file that is missing or cannot be opened counts as not locked.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // LOCK_NB makes flock return at once instead of waiting for the holder. The lock belongs to
    // the open file, so one held through another descriptor is noticed even within this process.
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (free) {
        ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return !free;
}

bool SectionIsBlank(const IniFile& file, const char* section)
{
    // One key or one value with something other than blanks is enough to make the section count as
    // filled. A section that yields no entries is blank too.
    for (const auto& [key, value] : file.readSection(section)) {
        if (!TrimBlanks(key).empty() || !TrimBlanks(value).empty()) {
            return false;
        }
    }
    return true;
}

} // namespace

QString CheckLine::format() const
{
    // this-> is needed because the local mark hides the member of the same name already in its own
    // initializer. A Note is printed as "--".
    const char* mark = this->mark == Mark::Ok ? "OK" : this->mark == Mark::Ng ? "NG" : "--";
    return QStringLiteral("%1  %2: %3").arg(QLatin1String(mark), subject, text);
}

InstallationCheck::InstallationCheck(std::string programPath, bool clientServer)
    : m_programPath(std::move(programPath)), m_clientServer(clientServer)
{
}

InstallationCheck::~InstallationCheck()
{
    // The database is detached while the module that owns it still exists. A failure to detach is
    // swallowed, as an exception must not leave a destructor.
    if (m_module) {
        try {
            DM().IBDatabaseDEF.detach();
        } catch (const EFirebirdError&) {
        }
        m_module.reset();
    }
    // Set only when prepareEngine() made the folder itself; a lock folder chosen by the caller is
    // left alone.
    if (!m_lockFolder.empty()) {
        // The engine is shut down before its lock folder is removed, so that it is not still using
        // files in there. The variable goes last, or it would name a folder that is gone.
        FbEnvironment::shutdown();
        std::error_code ec;
        fs::remove_all(m_lockFolder, ec);
        ::unsetenv("FIREBIRD_LOCK");
    }
}

void InstallationCheck::report(const CheckLine& line)
{
    // Once set, the flag stays set: a later OK does not clear it, and a Note does not touch it.
    m_failed = m_failed || line.mark == CheckLine::Mark::Ng;
    PrintLine(m_out, line.format());
}

int InstallationCheck::run(std::FILE* out)
{
    m_out = out;
    QString layoutError;
    m_layout = MachineLayout::fromEnvironment(&layoutError);
    // The registry file, the settings path and the run folder are all derived from the layout, so
    // nothing else can be checked without it.
    if (!m_layout) {
        report(Ng(QStringLiteral("マシンの場所"), layoutError));
        return 2;
    }
    const CheckLine program = programFiles();
    report(program);
    // Without the description AppInfo() has no usable registry keys or folder names, so the
    // registry and the settings are skipped and left out of the report.
    const bool described = program.mark == CheckLine::Mark::Ok;
    if (described) {
        report(productRegistry());
    }
    const CheckLine settings = described ? systemSettings() : CheckLine{};
    if (described) {
        report(settings);
    }
    // These three need neither the description nor the settings. They run even after an NG above,
    // so that one run shows as many faults as possible.
    report(runFolder());
    report(tempFolder());
    report(fonts());
    // Only the description and the settings stop the run here. An NG on the registry, a folder or
    // the fonts lets it go on and counts through m_failed at the end.
    if (!described || settings.mark != CheckLine::Mark::Ok) {
        report(Ng(QStringLiteral("以降の確認"),
                  QStringLiteral("上の NG を直してから、もう一度 --check を実行して下さい（システムデータベースと"
                                 "データは確認していません）。")));
        return 2;
    }
    // With a client/server connection the file lies on the server and cannot be looked at from
    // here; opening it is then the first test.
    if (!m_clientServer) {
        const CheckLine file = systemDatabaseFile();
        report(file);
        // A Note on the file's permissions does not stop the run, as the database can still be
        // opened.
        if (file.mark == CheckLine::Mark::Ng) {
            return 2;
        }
    }
    if (!openSystemDatabase()) {
        return 2;
    }
    if (m_clientServer) {
        serverProcedures();
    }
    const CheckLine people = operators();
    report(people);
    // Without an operator nobody could log on to export, so the data sets are not looked at.
    if (people.mark == CheckLine::Mark::Ok) {
        dataSets();
    }
    return m_failed ? 2 : 0;
}

CheckLine InstallationCheck::programFiles()
{
    const QString subject = QStringLiteral("プログラムのファイル");
    // Serves the messages only; ReadAppInfo is given the program's path.
    const std::string file = (fs::path(m_programPath).parent_path() / "AppInfo.ini").string();
    switch (ReadAppInfo(m_programPath, AppInfo())) {
    case kAppInfoRead:
        break;
    case kAppInfoMissing:
        return Ng(subject, QStringLiteral("%1 がありません。プログラムを入れ直して下さい。").arg(Shown(file)));
    case kAppInfoNoOem:
        return Ng(subject,
                  QStringLiteral("%1 に OEM の値がありません。プログラムを入れ直して下さい。").arg(Shown(file)));
    default:
        return Ng(subject, QStringLiteral("%1 を読めません。ファイルの権限を確認して下さい。").arg(Shown(file)));
    }
    // The start-up's own phase A: the description into the shared settings (silent when it reads).
    AppEnvironment(m_programPath).RunPhaseA();
    return Ok(subject, Shown(file));
}

CheckLine InstallationCheck::productRegistry()
{
    const QString subject = QStringLiteral("登録ファイル");
    const std::string file = m_layout->registryFile();
    if (!IsRegularFile(file)) {
        return Ng(subject,
                  QStringLiteral("%1 がありません。財務製品がこのコンピュータに入っていません。").arg(Shown(file)));
    }
    const MachineRegistry registry(file);
    const TAppInfoRec& info = AppInfo();
    // Both values are looked up under the two keys of the description, which is why programFiles()
    // has to succeed first.
    const std::string product =
        ProductRegistryValue(registry, info.RegKey, info.ZaimuRegKey, "Product", kDataVersionMajor);
    const std::string version =
        ProductRegistryValue(registry, info.RegKey, info.ZaimuRegKey, "Version", kDataVersionMajor);
    const std::string required = RequiredProductVersion();
    // A single arg call with three strings fills the places in one pass, so a "%1" inside a path
    // or product name is not taken for a place of its own.
    const QString found = QStringLiteral("%1 の「%2」 %3").arg(Shown(file), FromCp932(product), FromCp932(version));
    // Only when both values are empty is the product reported as not registered. A name without a
    // version goes on to the version test instead.
    if (product.empty() && version.empty()) {
        return Ng(subject, QStringLiteral("%1 に財務製品 %2 以降の登録がありません。")
                               .arg(Shown(file))
                               .arg(QString::fromStdString(required)));
    }
    if (!IsAcceptableVersion(version, required)) {
        return Ng(
            subject,
            QStringLiteral("%1 は古すぎます。%2 以降を入れて下さい。").arg(found, QString::fromStdString(required)));
    }
    return Ok(subject, QStringLiteral("%1（必要 %2 以降）").arg(found, QString::fromStdString(required)));
}

// Besides its line, this leaves in Shared() what the later steps work with: the common data
// folder, the connection mode, the host and folder of the system database and the computer's name.
// It must end OK before the database is opened.
CheckLine InstallationCheck::systemSettings()
{
    const QString subject = QStringLiteral("システム設定ファイル");
    // Where phase B puts the product's common data folder.
    Shared().AppDataFolder = AppDataFolder(true, *m_layout) + "/" + NativeFolder(AppInfo().ZaimuHomeDir);
    const std::string path = SystemSettingsPath();
    const IniFile file(path);
    if (!file.fileExists()) {
        return Ng(subject, QStringLiteral("%1 がありません。起動すると既定の内容で作成されますが、財務製品の設定が"
                                          "ないため、データの場所が正しくない可能性があります。")
                               .arg(Shown(path)));
    }
    // Asked before the sections are read, so that missing permission gets its own message instead
    // of one about the contents.
    if (::access(path.c_str(), R_OK) != 0) {
        return Ng(subject, QStringLiteral("%1 を読めません。ファイルの権限を確認して下さい。").arg(Shown(path)));
    }
    // Applies to both connection modes: a blank LOCAL is refused even when the run is to use the
    // server.
    if (SectionIsBlank(file, "LOCAL")) {
        return Ng(subject,
                  QStringLiteral("%1 の LOCAL が空です。起動すると既定の内容で書き直されます。").arg(Shown(path)));
    }
    const int mode = m_clientServer ? TConnectionMode::ClientServer : TConnectionMode::StandAlone;
    Shared().ConnectionMode = mode;
    TAppIniSettings connection(path, AppInfo().DatabaseUser, AppInfo().DatabasePassword);
    if (!connection.ReadConnectionSection(mode)) {
        return Ng(subject, QStringLiteral("%1 を読めません。").arg(Shown(path)));
    }
    // The connection is made to this host and folder, so either one missing or holding only blanks
    // is told here, with the way to set it, before a connection is tried.
    if (m_clientServer &&
        (TrimBlanks(Shared().DatabaseHost).empty() || TrimBlanks(Shared().SystemDataFolder).empty())) {
        return Ng(subject,
                  QStringLiteral("%1 の SERVER にデータベースサーバーのコンピュータ名かデータパスがありません。"
                                 "ログイン画面の[サーバー設定]で設定して下さい。")
                      .arg(Shown(path)));
    }
    Shared().ComputerName = ComputerName();
    return Ok(subject, Shown(path));
}

CheckLine InstallationCheck::runFolder()
{
    const QString subject = QStringLiteral("実行用フォルダ");
    const std::string folder = m_layout->runFolder();
    CheckLine line =
        PrivateFolderLine(subject, folder, [&](QString* error) { return m_layout->openRunFolder(false, error); });
    // A folder the start-up would refuse ends the step; one that is missing or too open keeps its
    // OK line and the checks go on.
    if (line.mark == CheckLine::Mark::Ng) {
        return line;
    }
    const struct
    {
        const char* name;
        QString running;
    } flags[] = {
        {"PEMAROL000", QStringLiteral("財務製品が起動しています")},
        {"PEMAROL_TOOLS", QStringLiteral("財務製品のツールが起動しています")},
        {"MIRABOS_RENDO", QStringLiteral("このプログラムが起動しています")},
    };
    // The first flag found ends the step, so only one running program is named even when several
    // are up.
    for (const auto& flag : flags) {
        if (NamedMutex::exists(flag.name, *m_layout)) {
            return Ng(subject,
                      QStringLiteral("%1（%2）。終了してから書き出して下さい。").arg(Shown(folder), flag.running));
        }
    }
    // The run folder may not exist yet, so the space is measured at the nearest folder above it
    // that does.
    const std::string existing = ExistingFolderOf(folder);
    const std::optional<std::uint64_t> room = FbEnvironment::freeSpace(existing);
    // When the free space cannot be found out, the check passes instead of refusing on a guess.
    if (room && *room < FbEnvironment::kLockTableRoom) {
        // The free space is shown in KB and the need in MB: 5242880 bytes free appear as 5120 KB.
        // The finer unit keeps a small remainder from showing as 0.
        return Ng(subject, QStringLiteral("%1 のディスクに空きがありません（空き %2 KB、データベースのロックに %3 MB "
                                          "必要です）。空きを作って下さい。")
                               .arg(Shown(folder))
                               .arg(static_cast<qulonglong>(*room / 1024))
                               .arg(FbEnvironment::kLockTableRoom / (1024 * 1024)));
    }
    return line;
}

CheckLine InstallationCheck::tempFolder()
{
    const QString subject = QStringLiteral("一時フォルダ");
    const std::string temp = TempFolder(std::string());
    // A folder given by TEMP is used as it is. Only without one does the user's private temporary
    // folder matter, judged by the same rules as the run folder.
    if (!temp.empty()) {
        return Ok(subject, QStringLiteral("%1（TEMP）").arg(Shown(temp)));
    }
    return PrivateFolderLine(subject, m_layout->userTemp(),
                             [&](QString* error) { return m_layout->openUserTempFolder(false, error); });
}

CheckLine InstallationCheck::fonts()
{
    const QString subject = QStringLiteral("フォント");
    const Fontconfig fontconfig;
    if (!fontconfig.init()) {
        return Ng(subject, QStringLiteral("フォントの設定(fontconfig)を読めません。"));
    }
    QStringList missing;
    // Both families are tried before reporting, so that a single message names everything missing.
    for (const char* family : {"IPAGothic", "IPAPGothic"}) {
        if (!fontconfig.hasFont(family)) {
            missing << QString::fromLatin1(family);
        }
    }
    if (!missing.isEmpty()) {
        return Ng(subject, QStringLiteral("%1 がありません。パッケージ fonts-ipafont-gothic を入れて下さい。")
                               .arg(missing.join(QStringLiteral("、"))));
    }
    return Ok(subject, QStringLiteral("IPAGothic、IPAPGothic"));
}

CheckLine InstallationCheck::systemDatabaseFile()
{
    const QString subject = QStringLiteral("システムデータベース");
    const std::string file = JoinDataPath(Shared().SystemDataFolder, Shared().SystemDbFileName);
    if (!IsRegularFile(file)) {
        return Ng(subject, QStringLiteral("%1 がありません。システム設定ファイルの LOCAL の SYSDIR を確認して下さい。")
                               .arg(Shown(file)));
    }
    // Both rights are asked for, since reading alone is not enough to work with the database.
    if (::access(file.c_str(), R_OK | W_OK) != 0) {
        return Ng(subject, QStringLiteral("%1 をこのユーザーは読み書きできません。事務所のグループに入るか、"
                                          "ファイルの権限を確認して下さい。")
                               .arg(Shown(file)));
    }
    struct stat st = {};
    ::lstat(file.c_str(), &st);
    // The mask drops the file type bits and the rest is shown as four octal digits: a regular file
    // of mode 0100660 appears as 0660.
    const QString modes = QStringLiteral("%1（属性 %2）").arg(Shown(file)).arg(st.st_mode & 0777, 4, 8, QChar('0'));
    if (!SystemDatabaseExposure(file).isEmpty()) {
        // The start-up only warns: an export still works.
        return {CheckLine::Mark::Note, subject,
                modes + QStringLiteral("、事務所のグループ以外のユーザーも読み書きできます。オペレータのパスワードが"
                                       "含まれるため chmod o-rwx で権限を外して下さい。")};
    }
    return Ok(subject, modes);
}

bool InstallationCheck::prepareEngine(QString& reason)
{
    if (!FbEnvironment::lockFolder().empty()) {
        return true; // the caller chose the engine's lock folder
    }
    std::error_code ec;
    // mkdtemp replaces the six X in place, so afterwards pattern holds the real name. It makes the
    // folder with access for its owner only.
    std::string pattern = (fs::temp_directory_path(ec) / "mirabos-rendo-check-XXXXXX").string();
    // ec is tested first: without a temporary folder the pattern would have no proper parent, and
    // mkdtemp must not be tried on it.
    if (ec || ::mkdtemp(pattern.data()) == nullptr) {
        reason =
            QStringLiteral("データベースのロックに使う一時フォルダを作成できません（%1）。TMPDIR を確認して下さい。")
                .arg(Shown(pattern));
        return false;
    }
    // Kept only once the folder exists, because the destructor removes whatever is named here. The
    // variable has to be set before the engine starts, which is why openSystemDatabase() calls
    // this before it creates the module.
    m_lockFolder = pattern;
    ::setenv("FIREBIRD_LOCK", m_lockFolder.c_str(), 1);
    return true;
}

bool InstallationCheck::openSystemDatabase()
{
    const QString subject =
        m_clientServer ? QStringLiteral("データベースサーバー") : QStringLiteral("システムデータベース");
    // The place as the messages show it: host and folder for a server, the full path of the file
    // otherwise.
    const QString where =
        m_clientServer ? QStringLiteral("%1:%2").arg(FromCp932(Shared().DatabaseHost), Shown(Shared().SystemDataFolder))
                       : Shown(JoinDataPath(Shared().SystemDataFolder, Shared().SystemDbFileName));
    QString reason;
    if (!prepareEngine(reason)) {
        report(Ng(subject, reason));
        return false;
    }
    try {
        // m_module is assigned before the connection is tried, so the destructor takes it down
        // after a failed connection too. From here on DM() can be used.
        m_module = std::make_unique<ScopedDataModule>();
        DM().fnAccDefConnected(Shared().DatabaseHost, 0);
    } catch (const EFirebirdError& error) {
        // The engine's codes are turned into text, followed by the likely cause for the mode:
        // service or firewall for a server, another program for a local file.
        QString text = GetFbErrorText(error.errorCode(), error.sqlCode());
        if (m_clientServer) {
            text += QStringLiteral("サーバーでデータベースのサービスが動いているか、ファイアウォールが通信を止めていな"
                                   "いか確認して下さい。");
        } else {
            text += QStringLiteral("他のプログラムが使用中でないか確認して下さい。");
        }
        report(Ng(subject, QStringLiteral("%1 を開けません。%2").arg(where, text)));
        return false;
    } catch (const std::exception&) {
        report(Ng(subject, QStringLiteral("%1 を開けません。").arg(where)));
        return false;
    }
    report(Ok(subject, QStringLiteral("%1 を開けました").arg(where)));
    return true;
}

void InstallationCheck::serverProcedures()
{
    TDM& dm = DM();
    const std::string folder = Shared().SystemDataFolder;
    // Each procedure has its own transaction and its own catch, so one that is missing or refused
    // does not keep the others from being tried.
    for (const ServerFileProcedure& procedure : ServerFileProcedures()) {
        const QString subject = QStringLiteral("サーバーのファイル操作 %1").arg(QLatin1String(procedure.Name));
        try {
            TransactionScope scope(dm.IBTransactionDEF);
            const bool yes = CallServerFileProcedure(dm.IBDatabaseDEF, dm.IBTransactionDEF, procedure, folder);
            scope.commit();
            // The server answers no for a folder outside its data roots, as for a missing one.
            if (procedure.Name == ServerFileProcedures()[0].Name && !yes) {
                report(Ng(subject, QStringLiteral("サーバーのデータフォルダ %1 がないか、サーバーのデータの場所"
                                                  "(rendo_udr.conf)の外です。サーバーの設定を確認して下さい。")
                                       .arg(Shown(folder))));
                continue;
            }
            // For the procedures after the first, yes and no are equally good: that an answer came
            // shows the call works.
            report(Ok(subject, QStringLiteral("応答しました")));
        } catch (const EFirebirdError& error) {
            report(
                Ng(subject, QStringLiteral("利用できません。サーバーのシステムデータベースにこのプロシージャがないか、"
                                           "サーバーが呼び出しを拒否しました。%1")
                                .arg(GetFbErrorText(error.errorCode(), error.sqlCode()))));
        }
    }
}

CheckLine InstallationCheck::operators()
{
    const QString subject = QStringLiteral("オペレータ");
    TDM& dm = DM();
    try {
        TransactionScope scope(dm.IBTransactionDEF);
        FbStatement count(dm.IBDatabaseDEF, dm.IBTransactionDEF);
        // Counts only the operators of this group. COUNT gives a row even for an empty table, so
        // the field can be read without testing for the end.
        count.setSql("SELECT COUNT(*) AS OPCOUNT FROM OPERATOR WHERE GROUPID=:GROUPID");
        count.param("GROUPID").setInteger(Shared().GroupId);
        count.open();
        const long long operators = count.field("OPCOUNT").asInteger();
        // The cursor is closed before the transaction it reads in is committed.
        count.close();
        scope.commit();
        if (operators == 0) {
            return Ng(subject,
                      QStringLiteral("オペレータが登録されていません。財務製品でオペレータを登録して下さい。"));
        }
        return Ok(subject, QStringLiteral("%1 人が登録されています").arg(operators));
    } catch (const EFirebirdError& error) {
        return Ng(
            subject,
            QStringLiteral("オペレータの表を読めません。%1").arg(GetFbErrorText(error.errorCode(), error.sqlCode())));
    }
}

void InstallationCheck::dataSets()
{
    TDataSentakuListCtl list;
    list.UseRunsPlace();
    try {
        list.Execute(0, 1, std::string(), false);
    } catch (const std::exception&) {
        // An unreadable list is one NG and ends the step; the closing line about exportable data
        // would add nothing.
        report(Ng(QStringLiteral("データリスト"), QStringLiteral("システムデータベースのデータリストを読めません。")));
        return;
    }
    // Counts the lines that came back OK. A data set with an NG makes the whole check end with 2
    // even when others can be exported, while a Note only goes uncounted.
    int exportable = 0;
    for (const TDataSentakuRec& row : list.Result()) {
        if (TrimBlanks(row.EntText).empty()) {
            continue; // a free slot: nothing the selection shows
        }
        const CheckLine line = dataSet(row);
        exportable += line.mark == CheckLine::Mark::Ok ? 1 : 0;
        report(line);
    }
    if (exportable == 0) {
        report(Ng(QStringLiteral("書き出せるデータ"),
                  QStringLiteral("ありません。法人か医療法人の、データバージョン %1 のデータが必要です。")
                      .arg(kDataVersionMajor)));
    }
}

CheckLine InstallationCheck::dataSet(const TDataListRec& row)
{
    const QString subject = QStringLiteral("データ %1 %2").arg(row.Rec).arg(FromCp932(TrimBlanks(row.EntText)));
    const QString version = QStringLiteral("データバージョン %1、%2").arg(DataVersionText(row), Shown(row.LocalPath));
    // Data of another kind or version is not a fault of the installation, so it becomes a Note
    // with the reason and its state is not read.
    if (const std::optional<QString> reason = NotOfferedReason(row, kDataVersionMajor, RequiredProductVersion())) {
        QString text = *reason;
        // A carriage return would send the terminal's cursor back to the start of the line and
        // overwrite what stands there.
        text.replace(QChar('\r'), QString());
        return {CheckLine::Mark::Note, subject, version + QStringLiteral("、書き出しの対象外です: ") + text};
    }
    return dataSetState(row, Ok(subject, version));
}

// line comes in as an OK by value and grows with what is found. A return of line itself keeps that
// mark and so counts as exportable in dataSets(); the refusals build a new NG from its subject and
// text.
CheckLine InstallationCheck::dataSetState(const TDataListRec& row, CheckLine line)
{
    const std::string& folder = row.LocalPath;
    const bool standAlone = Shared().ConnectionMode == TConnectionMode::StandAlone;
    // Only a stand-alone data set has its files on this machine; with a server just the status
    // read below is available.
    if (standAlone) {
        if (!IsRegularFile(JoinDataPath(folder, Shared().CompanyDbFileName))) {
            return Ng(line.subject,
                      line.text +
                          QStringLiteral("、データベース %1 がありません。").arg(Shown(Shared().CompanyDbFileName)));
        }
        // Without its information file the opening writes one; reading would do the same now.
        if (!IsRegularFile(JoinDataPath(folder, Shared().DataInfoFileName))) {
            line.text += QStringLiteral("、情報ファイルがありません（開くときに作成されます）");
            return line;
        }
    }
    TDataInfomation info;
    info.setMode(Shared().ConnectionMode);
    TDataInfomationRec rec;
    try {
        // A result of 0 means there is no data in the folder; rec is used only after another
        // result.
        if (info.ReadIniFile(Shared().DatabaseHost, folder, rec) == 0) {
            return Ng(line.subject, line.text + QStringLiteral("、データがありません。"));
        }
    } catch (const EFirebirdError& error) {
        return Ng(line.subject,
                  line.text +
                      QStringLiteral("、状態を読めません。%1").arg(GetFbErrorText(error.errorCode(), error.sqlCode())));
    }
    // The operator's code carries the group in front. With group 2 the base is 20000, and code
    // 20015 is shown as 20015 % 20000 = 15. With group 0 the base is 0 and the code is shown
    // whole, which also avoids a division by zero. The cast comes before the multiplication, so
    // that is done in 64 bits.
    const std::int64_t groupBase = static_cast<std::int64_t>(Shared().GroupId) * 10000;
    const QString holder = QStringLiteral("オペレータ %1 %2")
                               .arg(groupBase > 0 ? rec.OpCode % groupBase : rec.OpCode)
                               .arg(FromCp932(TrimBlanks(rec.OpName)));
    switch (rec.Status) {
    case TDataStatus::Free:
        line.text += QStringLiteral("、使用できます");
        return line;
    case TDataStatus::InUse:
        // The holder's files are on the server, so no lock can be tested from here; the holder is
        // named and the mark stays OK.
        if (!standAlone) {
            line.text += QStringLiteral("、%1 が使用中です").arg(holder);
            return line;
        }
        // The status alone does not show whether its holder still runs, as a program that ended
        // abruptly leaves it behind. A lock goes with its process, so a lock on either file means
        // the data set is really in use.
        if (SomeoneLocks(JoinDataPath(folder, DataSetHolderLock::kFileName)) ||
            SomeoneLocks(JoinDataPath(folder, Shared().CompanyDbFileName))) {
            return Ng(line.subject, line.text + QStringLiteral("、%1 が使用中です。使用しているプログラムを終了してから"
                                                               "書き出して下さい。")
                                                    .arg(holder));
        }
        // Nobody holds a lock, so the mark is a leftover. The line stays OK because the export
        // puts the mark back itself.
        line.text += QStringLiteral("、%1 の使用中の印が残っています（そのプログラムは終了しています。書き出すときに"
                                    "印は戻されます）")
                         .arg(holder);
        return line;
    case TDataStatus::Damaged:
        return Ng(line.subject, line.text + QStringLiteral("、破損の印があります。データベースを復元してから、"
                                                           "--clear-damage を付けて書き出して下さい。"));
    case TDataStatus::BeingCreated:
        return Ng(line.subject, line.text + QStringLiteral("、作成中です。作成が終わってから書き出して下さい。"));
    // Any other status blocks the export and is named by DataStatusName, so a status without a
    // case of its own is refused.
    default:
        return Ng(line.subject,
                  line.text + QStringLiteral("、%1のため書き出せません。").arg(DataStatusName(rec.Status)));
    }
}

} // namespace rendo
