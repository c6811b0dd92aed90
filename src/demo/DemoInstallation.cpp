#include "DemoInstallation.h"

#include "DemoUdrSettings.h"

#include "DemoCatalog.h"
#include "DemoCompany.h"
#include "DemoRandom.h"
#include "DemoText.h"
#include "calendar/EraTable.h"
#include "data/firebird/FbAttachment.h"
#include "data/firebird/FbStatement.h"
#include "data/firebird/FbTransaction.h"
#include "data/firebird/SqlScript.h"
#include "util/Cp932.h"
#include "util/EasyCode.h"
#include "util/ErrnoText.h"
#include "util/IniFile.h"
#include "util/TextProtection.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace rendo {

namespace fs = std::filesystem;

namespace {

// Sources of chance, one per part, so that each part depends on the seed alone.
constexpr std::uint64_t kSecuritySalt = 1;
constexpr std::uint64_t kLoginSalt = 2;
// The slot number is added to this, so slot 1 draws from salt 101 and slot 120 from 220; the sum
// never meets the two salts above, and no two slots share a sequence.
constexpr std::uint64_t kCompanySalt = 100;

// The account the programs connect with, as the default settings name it.
const char* const kDatabaseUser = "STELKO";
const char* const kDatabasePassword = "vorapt";

// PASNAME and SYSDEF.DATADIR hold at most 127 bytes.
constexpr std::size_t kMaxFolderBytes = 127;

// Each refusal in this class ends here as a std::runtime_error with UTF-8 text. Being noreturn, it
// lets the checks go on without an else branch.
[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

// Reads the bytes as UTF-8, so it is for paths and options; values held in CP932 go through
// FromCp932 for messages instead.
QString native(const std::string& path)
{
    return QString::fromStdString(path);
}

// Pads to four digits: slot 7 gives "0007". The upper limit of 9999 on DataListCnt keeps every
// name at the same length, which the path length check in prepare() counts on.
std::string slotFolderName(int slot)
{
    char name[16];
    std::snprintf(name, sizeof name, "%04d", slot);
    return name;
}

// An error counts as not empty, so a folder that can't be read is handled like one with contents
// and needs --force.
bool isEmptyFolder(const fs::path& folder)
{
    std::error_code error;
    return fs::is_empty(folder, error) && !error;
}

void writeIni(IniFile& file, const std::vector<std::pair<std::string, std::vector<IniFile::KeyValue>>>& sections)
{
    if (!file.writeValues(sections)) {
        fail(QStringLiteral("%1 を書き込めません: %2").arg(native(file.path()), file.errorString()));
    }
}

// The scripts run in the order given, which matters where a later one builds on the tables of an
// earlier one.
void runScripts(FbAttachment& attachment, const std::vector<std::string>& scripts)
{
    for (const std::string& script : scripts) {
        SqlScript::fromFile(script).run(attachment);
    }
}

} // namespace

// The product description, as far as the installation needs it (CP932 values).
struct DemoInstallation::Description
{
    std::string makerKey;     // [Application] RegKey
    std::string appName;      // [Zaimu] AppName
    std::string appTitle;     // [Zaimu] AppTitle
    std::string productStem;  // [Zaimu] RegKey
    std::string homeDir;      // [Zaimu] HomeDir
    std::string systemDbFile; // [Zaimu] DataDefFile
    std::string companyDbFile;
    std::string infoFile;
    int slotCount = 120;
};

// All paths are worked out once in prepare(), so that building, clearing and cleaning up speak of
// the same places.
struct DemoInstallation::Places
{
    std::string registryFile;
    std::string appData;
    std::string localDataFolder; // the stand-alone data folder of this computer
    std::string dataFolder;      // where the databases are: the server's folder in server mode
    std::string slotBase;
    std::string documents;
    std::string settingsFile;
    std::string securityFile;
    std::string templates;
    std::string schema;
};

// Nothing is checked or touched here; bad options show up only in prepare().
DemoInstallation::DemoInstallation(DemoOptions options) : m_options(std::move(options)) {}

// Defined in this file because the unique_ptr members need Description and Places as complete
// types when they are destroyed.
DemoInstallation::~DemoInstallation() = default;

// A schema folder beside the program wins over the installed one. When neither exists the result
// is still the one beside the program, and prepare() then names a script in it as not found.
std::string DemoInstallation::SchemaFolderFor(const std::string& programFolder)
{
    const fs::path beside = fs::path(programFolder) / "schema";
    const fs::path installed = (fs::path(programFolder) / RENDO_INSTALLED_SCHEMA_FROM_PROGRAM).lexically_normal();
    std::error_code error;
    if (!fs::is_directory(beside, error) && fs::is_directory(installed, error)) {
        return installed.string();
    }
    return beside.string();
}

void DemoInstallation::readDescription()
{
    const std::string path = m_options.programFolder + "/AppInfo.ini";
    IniFile appInfo(path);
    if (!appInfo.fileExists()) {
        fail(QStringLiteral("製品の設定ファイル %1 が見つかりません。").arg(native(path)));
    }
    // Missing and empty settings are treated alike: the default is an empty string, and that is
    // refused with the section and key in the message.
    auto required = [&](const char* section, const char* key) {
        std::string value = appInfo.readString(section, key, "");
        if (value.empty()) {
            fail(QStringLiteral("%1 の [%2] %3 が空です。").arg(native(path), section, key));
        }
        return value;
    };
    // Only its presence is checked; the value is not kept.
    required("Application", "OEM");
    m_description = std::make_unique<Description>();
    Description& d = *m_description;
    d.makerKey = required("Application", "RegKey");
    d.appName = required("Zaimu", "AppName");
    d.appTitle = required("Zaimu", "AppTitle");
    d.productStem = required("Zaimu", "RegKey");
    d.homeDir = required("Zaimu", "HomeDir");
    d.systemDbFile = required("Zaimu", "DataDefFile");
    d.companyDbFile = required("Zaimu", "DataFile");
    d.infoFile = required("Zaimu", "DataIniFile");
    const long long slotSetting = appInfo.readInteger("Zaimu", "DataListCnt", 120);
    // Checked as long long before the narrowing to int. Four digits is also the width of the slot
    // folder names.
    if (slotSetting < 1 || slotSetting > 9999) {
        fail(QStringLiteral("%1 の [Zaimu] DataListCnt (%2) は 1 から 9999 までです。")
                 .arg(native(path))
                 .arg(slotSetting));
    }
    d.slotCount = static_cast<int>(slotSetting);
    // These five become single file or folder names below the installation's places, so a
    // separator or a dot name would lead elsewhere, also when the places are deleted. The other
    // texts go into registry keys and values only and may hold anything.
    for (const std::string* name : {&d.appName, &d.homeDir, &d.systemDbFile, &d.companyDbFile, &d.infoFile}) {
        if (name->find_first_of("/\\") != std::string::npos || *name == "." || *name == "..") {
            fail(QStringLiteral("%1 のファイル名・フォルダ名 %2 にパスは使えません。")
                     .arg(native(path), FromCp932(*name)));
        }
    }
}

void DemoInstallation::prepare()
{
    readDescription();
    const Description& d = *m_description;
    const int fixed = static_cast<int>(DemoCompanies().size());
    if (m_options.companies < 0 || m_options.companies > d.slotCount - fixed) {
        fail(QStringLiteral("--companies は 0 から %1 までです (データ領域は %2)。")
                 .arg(d.slotCount - fixed)
                 .arg(d.slotCount));
    }
    if (m_options.assets < 0 || m_options.assets > 1000000) {
        fail(QStringLiteral("--assets は 0 から 1000000 までです。"));
    }
    if (m_options.root.empty()) {
        fail(QStringLiteral("--root でフォルダを指定して下さい。"));
    }

    std::error_code error;
    m_root = fs::absolute(m_options.root, error).lexically_normal().string();
    while (!m_root.empty() && m_root.back() == '/') {
        m_root.pop_back();
    }
    // The file system's root would put the installation among the system's own folders.
    if (error || m_root.empty()) {
        fail(QStringLiteral("フォルダ %1 には作れません。").arg(native(m_options.root)));
    }
    const fs::path root(m_root);

    // The places follow the machine layout that the programs derive from MBRENDO_ROOT.
    m_places = std::make_unique<Places>();
    Places& p = *m_places;
    p.registryFile = m_root + "/registry.ini";
    p.appData = m_root + "/ProgramData/" + d.homeDir;
    p.localDataFolder = p.appData + "/data";
    p.dataFolder = p.localDataFolder;
    p.templates = p.appData + "/temp/demo-templates";
    if (!m_options.server.empty()) {
        if (m_options.server.find_first_of(": \t") != std::string::npos) {
            fail(QStringLiteral("--server は ホスト名 または ホスト名/ポート番号 で指定して下さい: %1")
                     .arg(native(m_options.server)));
        }
        if (!m_options.serverFolder.empty()) {
            std::error_code absoluteError;
            std::string folder = fs::absolute(m_options.serverFolder, absoluteError).lexically_normal().string();
            while (folder.size() > 1 && folder.back() == '/') {
                folder.pop_back();
            }
            if (absoluteError || folder == "/") {
                fail(QStringLiteral("サーバーのフォルダ %1 には作れません。").arg(native(m_options.serverFolder)));
            }
            p.dataFolder = folder;
        }
        // Made by the server, so they lie where it works.
        p.templates = p.dataFolder + "/demo-templates";
    } else if (!m_options.serverFolder.empty()) {
        fail(QStringLiteral("--server-folder は --server と一緒に指定して下さい。"));
    } else if (!m_options.udrSettings.empty()) {
        fail(QStringLiteral("--udr-settings は --server と一緒に指定して下さい。"));
    }
    p.slotBase = p.dataFolder + "/DATA";
    p.documents = m_root + "/Documents/" + d.homeDir;
    p.settingsFile = p.appData + "/" + d.appName + ".ini";
    p.securityFile = p.appData + "/ini/security.ini";
    p.schema = SchemaFolderFor(m_options.programFolder);
    if (PathText(p.slotBase + "/" + slotFolderName(d.slotCount)).size() > kMaxFolderBytes) {
        fail(QStringLiteral("フォルダ %1 は長すぎます: データ領域のフォルダは %2 バイトまでです。")
                 .arg(native(p.dataFolder == p.localDataFolder ? m_root : p.dataFolder))
                 .arg(kMaxFolderBytes));
    }
    std::vector<const char*> scripts{"system.sql", "company.sql", "company-older.sql"};
    if (!m_options.server.empty()) {
        scripts.push_back("system-udr.sql");
    }
    for (const char* script : scripts) {
        if (!fs::is_regular_file(p.schema + "/" + script)) {
            fail(QStringLiteral("データベースの定義 %1 が見つかりません。").arg(native(p.schema + "/" + script)));
        }
    }

    if (fs::exists(root, error)) {
        if (!fs::is_directory(root, error)) {
            fail(QStringLiteral("%1 はフォルダではありません。").arg(native(m_root)));
        }
        m_rootWasEmpty = isEmptyFolder(root);
        if (!m_rootWasEmpty && !m_options.force) {
            fail(QStringLiteral(
                     "フォルダ %1 は空ではありません。前のインストールに上書きするには --force を指定して下さい。")
                     .arg(native(m_root)));
        }
        if (!m_rootWasEmpty) {
            removeOwnPlaces();
            for (const std::string& place : {p.registryFile, p.appData, p.documents}) {
                if (fs::exists(fs::symlink_status(place, error))) {
                    fail(QStringLiteral("前のインストールの %1 を削除できません。").arg(native(place)));
                }
            }
        }
    } else {
        fs::create_directories(root, error);
        if (error) {
            fail(QStringLiteral("フォルダ %1 を作れません: %2").arg(native(m_root), ErrnoText(error.value())));
        }
        m_createdRoot = true;
        m_rootWasEmpty = true;
    }
    if (!m_options.server.empty()) {
        prepareServerFolder();
    }
}

bool DemoInstallation::serverFolderIsOwn() const
{
    // Inside the installation's own places, the folder goes and comes with them.
    const std::string& folder = m_places->dataFolder;
    const std::string& appData = m_places->appData;
    // The slash is part of the prefix so that a sibling such as "/r/App2" isn't taken for a folder
    // inside "/r/App". Position 0 limits rfind to a match at the start.
    return folder == appData || folder.rfind(appData + "/", 0) == 0;
}

void DemoInstallation::prepareServerFolder()
{
    const Places& p = *m_places;
    if (serverFolderIsOwn()) {
        return;
    }
    std::error_code error;
    const fs::path folder(p.dataFolder);
    if (fs::exists(folder, error)) {
        if (!fs::is_directory(folder, error)) {
            fail(QStringLiteral("%1 はフォルダではありません。").arg(native(p.dataFolder)));
        }
        if (!isEmptyFolder(folder)) {
            if (!m_options.force) {
                fail(QStringLiteral("サーバーのフォルダ %1 は空ではありません。前のインストールに上書きするには "
                                    "--force を指定して下さい。")
                         .arg(native(p.dataFolder)));
            }
            removeServerPlaces();
        }
    } else {
        fs::create_directories(folder, error);
        if (error) {
            fail(QStringLiteral("フォルダ %1 を作れません: %2").arg(native(p.dataFolder), ErrnoText(error.value())));
        }
        m_createdServerFolder = true;
    }
}

// Missing places are no error for remove and remove_all, so this also works on a half-made
// installation. Failures are dropped, because the cleanup must not throw; prepare() checks the
// result itself.
void DemoInstallation::removeOwnPlaces() const noexcept
{
    std::error_code ignored;
    fs::remove(m_places->registryFile, ignored);
    fs::remove_all(m_places->appData, ignored);
    fs::remove_all(m_places->documents, ignored);
}

void DemoInstallation::removeServerPlaces() const noexcept
{
    // Only what a sample puts there: the user may keep other things in that folder.
    std::error_code ignored;
    fs::remove(m_places->dataFolder + "/" + m_description->systemDbFile, ignored);
    fs::remove_all(m_places->slotBase, ignored);
    fs::remove_all(m_places->templates, ignored);
}

// With a server this gives the form Firebird expects for a remote database: "dbhost/3051" and
// "/srv/demo/X" become "dbhost/3051:/srv/demo/X". Without one the plain path is used.
std::string DemoInstallation::databaseName(const std::string& path) const
{
    return m_options.server.empty() ? path : m_options.server + ":" + path;
}

// Acts only between the start of build() and its successful end, so a call after a finished build
// or a refusal in prepare() deletes nothing. How much goes depends on what was there before: a
// created folder goes entirely, a folder found empty is emptied, and one with contents loses only
// the sample's places.
void DemoInstallation::removeUnfinished() noexcept
{
    if (!m_building) {
        return;
    }
    std::error_code ignored;
    // A server folder inside the application data needs no step of its own, as each branch for the
    // root below removes it too.
    if (!m_options.server.empty() && !serverFolderIsOwn()) {
        if (m_createdServerFolder) {
            fs::remove_all(m_places->dataFolder, ignored);
        } else {
            removeServerPlaces();
        }
    }
    if (m_createdRoot) {
        fs::remove_all(m_root, ignored);
    } else if (m_rootWasEmpty) {
        // Everything in it is ours: the installation and the engine's lock folder.
        for (const fs::directory_entry& entry : fs::directory_iterator(m_root, ignored)) {
            fs::remove_all(entry.path(), ignored);
        }
    } else {
        removeOwnPlaces();
    }
}

void DemoInstallation::build()
{
    // Set before the first folder is made and reset only on the last line, so an exception
    // anywhere in between leaves it set for removeUnfinished().
    m_building = true;
    const Description& d = *m_description;
    const Places& p = *m_places;
    const DemoRandom seed(m_options.seed);

    // The slot and template folders are created through this computer's file system even in server
    // mode, so the server's folder must be reachable here under the same path. This overload
    // throws on failure.
    for (const std::string& folder : {p.appData + "/ini", p.appData + "/log", p.appData + "/temp", p.localDataFolder,
                                      p.slotBase, p.documents, p.templates}) {
        fs::create_directories(folder);
    }
    writeRegistry();
    writeSettings();
    writeSecurity();

    // One password per operator, drawn in the order of DemoOperators(). m_logins keeps that order,
    // and later code pairs the two lists by index; a change to the order also changes which
    // operator gets which password.
    DemoRandom loginRandom = seed.derive(kLoginSalt);
    for (const DemoOperatorEntry& op : DemoOperators()) {
        m_logins.push_back({op.code, loginRandom.alphanumeric(8)});
    }

    // Slots count from 1 without gaps, catalogue companies first, matching the REC numbers that
    // createSystemDatabase() expects.
    int slot = 0;
    for (const DemoCompanyEntry& entry : DemoCompanies()) {
        ++slot;
        m_companies.push_back(std::make_unique<DemoCompany>(entry, slot, p.slotBase + "/" + slotFolderName(slot)));
    }
    for (int i = 0; i < m_options.companies; ++i) {
        ++slot;
        m_companies.push_back(
            std::make_unique<DemoCompany>(DemoPlainCorporation(), slot, p.slotBase + "/" + slotFolderName(slot), slot));
    }
    // All companies are prepared before any database is created. The extra assets asked for with
    // --assets go to slot 1 alone.
    for (const auto& company : m_companies) {
        const int extra = company->slot() == 1 ? m_options.assets : 0;
        company->prepare(seed.derive(kCompanySalt + static_cast<std::uint64_t>(company->slot())), extra);
    }

    const FbConnectOptions options{kDatabaseUser, kDatabasePassword, "SJIS_0208"};
    // The templates must exist before the loop below, since each company's build() is given the
    // template of its own layout.
    createTemplates(options);
    // writeSecurity() has filled both values, so it must run earlier. The companies thus work with
    // the same alphabet and key that security.ini holds.
    const EasyCodeSettings easyCode{m_easyAlphabet, m_easyKey};
    for (const auto& company : m_companies) {
        const std::string& templateFile =
            p.templates + (company->olderLayout() ? "/older-" : "/current-") + d.companyDbFile;
        company->build(templateFile, d.companyDbFile, d.infoFile, options, easyCode, m_options.server);
    }
    createSystemDatabase(options);
    // Deleted only when all companies are built. A failure throws while m_building is still set
    // and so counts as an unfinished build.
    fs::remove_all(p.templates);
    m_building = false;
}

void DemoInstallation::writeRegistry() const
{
    const Description& d = *m_description;
    std::vector<std::pair<std::string, std::vector<IniFile::KeyValue>>> keys;
    for (const DemoProductVersion& product : DemoProductVersions()) {
        // The edition is the major version plus 8: major "12" gives "20版". std::stoi throws if the
        // catalogue holds a major version that doesn't start with a number.
        const std::string edition = std::to_string(std::stoi(product.major) + 8) + Sjis("版");
        keys.push_back({d.makerKey + "\\" + d.productStem + product.major,
                        {{"Product", d.appTitle}, {"Version", product.version}, {"Type", edition}}});
    }
    IniFile registry(m_places->registryFile);
    writeIni(registry, keys);
}

// Both connection sections are written either way, and CONNECT picks the one in use. LOCAL always
// points to this computer's data folder, while the host and folder under SERVER stay empty without
// --server.
void DemoInstallation::writeSettings() const
{
    const Places& p = *m_places;
    const bool server = !m_options.server.empty();
    IniFile settings(p.settingsFile);
    // It holds the database password.
    settings.setCreateMode(0600);
    writeIni(settings,
             {
                 {"APPLICATION",
                  {{"TOP", "0"}, {"LEFT", "0"}, {"WIDTH", "1024"}, {"HEIGHT", "738"}, {"CONNECT", server ? "1" : "0"}}},
                 {"LOCAL",
                  {{"HOSTNAME", ""},
                   {"GOGLOBAL", "NO"},
                   {"GROUP", "NO"},
                   {"SYSDIR", PathText(p.localDataFolder)},
                   {"USER", kDatabaseUser},
                   {"PASSWORD", kDatabasePassword}}},
                 {"SERVER",
                  {{"HOSTNAME", m_options.server},
                   {"GOGLOBAL", "NO"},
                   {"GROUP", "NO"},
                   {"SYSDIR", server ? PathText(p.dataFolder) : std::string()},
                   {"USER", kDatabaseUser},
                   {"PASSWORD", kDatabasePassword}}},
             });
}

// The alphabet and the key come from the seed, so the same seed gives the same pair as long as the
// two draws keep their order. The protection key is made without the seed.
void DemoInstallation::writeSecurity()
{
    DemoRandom random = DemoRandom(m_options.seed).derive(kSecuritySalt);
    m_easyAlphabet = random.shuffledAlphabet();
    m_easyKey = random.alphanumeric(16);
    IniFile security(m_places->securityFile);
    // Keys of the text protection and the password scramble: the owner's alone.
    security.setCreateMode(0600);
    writeIni(security, {
                           {"PROTECTION", {{"KEY", NewProtectionKeyHex()}}},
                           {"EASYCODE", {{"ALPHABET", m_easyAlphabet}, {"KEY", m_easyKey}}},
                       });
}

// Makes one template per layout; the file names must match those that build() puts together from
// olderLayout() and the company file name.
void DemoInstallation::createTemplates(const FbConnectOptions& options)
{
    // Every company database starts as a copy of an empty one of its layout: running the
    // scripts once is much faster than once per data set.
    const Places& p = *m_places;
    const std::string& file = m_description->companyDbFile;
    const std::string company = p.schema + "/company.sql";
    for (const bool older : {false, true}) {
        FbAttachment attachment;
        attachment.create(databaseName(p.templates + (older ? "/older-" : "/current-") + file), options, 8192, false);
        // The older layout is the current one with a second script run over it, so company.sql has
        // to come first.
        if (older) {
            runScripts(attachment, {company, p.schema + "/company-older.sql"});
        } else {
            runScripts(attachment, {company});
        }
        // Detached before the next template and before build() hands the files to the companies,
        // so that this connection no longer holds them.
        attachment.detach();
    }
}

void DemoInstallation::createSystemDatabase(const FbConnectOptions& options)
{
    const Description& d = *m_description;
    const Places& p = *m_places;
    FbAttachment attachment;
    attachment.create(databaseName(p.dataFolder + "/" + d.systemDbFile), options, 8192, false);
    if (m_options.server.empty()) {
        runScripts(attachment, {p.schema + "/system.sql"});
    } else {
        // The file procedures that clients ask the server for; the module acts only in a
        // system database its settings name.
        std::string error;
        if (!m_options.udrSettings.empty() &&
            !DemoUdrSettings::addSystemDatabase(m_options.udrSettings, p.dataFolder + "/" + d.systemDbFile, error)) {
            fail(QStringLiteral("サーバーの設定ファイル %1 に書き込めません: %2")
                     .arg(native(m_options.udrSettings), QString::fromStdString(error)));
        }
        runScripts(attachment, {p.schema + "/system.sql", p.schema + "/system-udr.sql"});
    }

    FbTransaction transaction(attachment);
    transaction.start();
    FbStatement sql(attachment, transaction);

    sql.setSql("UPDATE USERGROUP SET GROUPNAME=:GROUPNAME WHERE GROUPID=:GROUPID");
    sql.param("GROUPNAME").setText(Sjis("標準グループ"));
    sql.param("GROUPID").setInteger(kDemoGroupId);
    sql.execute();

    sql.setSql("INSERT INTO LEVELNAME (LEVELNO, NAME) VALUES (:LEVELNO, :NAME)");
    for (const DemoJobLevel& level : DemoJobLevels()) {
        sql.param("LEVELNO").setInteger(level.level);
        sql.param("NAME").setText(Sjis(level.name));
        sql.execute();
    }

    sql.setSql("INSERT INTO OPERATOR (GROUPID, OPCODE, OPNAME, JOBLEVEL, PASWORD, DATAPAS, JIMUSHO, OKINIIRI, KANSA, "
               "MYNUMBER_ADM, SHONIN) VALUES (:GROUPID, :OPCODE, :OPNAME, :JOBLEVEL, :PASWORD, '', 0, 0, 0, "
               ":MYNUMBER_ADM, 0)");
    for (std::size_t i = 0; i < m_logins.size(); ++i) {
        const DemoOperatorEntry& op = DemoOperators()[i];
        sql.param("GROUPID").setInteger(kDemoGroupId);
        sql.param("OPCODE").setInteger(op.code);
        sql.param("OPNAME").setText(Sjis(op.name));
        sql.param("JOBLEVEL").setInteger(op.jobLevel);
        // Stored as typed: the log-on compares it exactly.
        sql.param("PASWORD").setText(m_logins[i].password);
        sql.param("MYNUMBER_ADM").setInteger(op.jobLevel == 9 ? 1 : 0);
        sql.execute();
    }

    sql.setSql("INSERT INTO GENGO (GNAME, GSIGN, STARTDATE, YEAROFFSET) VALUES (:GNAME, :GSIGN, :STARTDATE, "
               ":YEAROFFSET)");
    for (const TGengoRec& era : BuiltInEras()) {
        sql.param("GNAME").setText(era.Name);
        sql.param("GSIGN").setText(era.Sign);
        sql.param("STARTDATE").setDate(era.StartDate);
        sql.param("YEAROFFSET").setInteger(era.StartYear);
        sql.execute();
    }

    const std::string slotBase = PathText(p.slotBase);
    sql.setSql("INSERT INTO DATAPLACEMAN (REC, ORDERKBN, NAME, PATH) VALUES (0, 0, :NAME, :PATH)");
    sql.param("NAME").setText(Sjis("標準"));
    sql.param("PATH").setText(slotBase);
    sql.execute();

    // The free slots, made by the product's own procedure; every row must be fetched.
    sql.setSql("SELECT REC, PASNAME FROM SP_DATALIST_INSERT(0, :PATHTEXT, :MAXCNT)");
    sql.param("PATHTEXT").setText(slotBase);
    sql.param("MAXCNT").setInteger(d.slotCount);
    int made = 0;
    for (sql.open(); !sql.eof(); sql.next()) {
        ++made;
        const auto rec = sql.field("REC").asInteger();
        const std::string expected = slotBase + "/" + slotFolderName(static_cast<int>(rec));
        if (rec != made || sql.field("PASNAME").asText() != expected) {
            fail(QStringLiteral("データ領域 %1 のフォルダ %2 は %3 ではありません。")
                     .arg(rec)
                     .arg(FromCp932(sql.field("PASNAME").asText()), FromCp932(expected)));
        }
    }
    sql.close();
    if (made != d.slotCount) {
        fail(QStringLiteral("データ領域が %1 件できました (%2 件のはず)。").arg(made).arg(d.slotCount));
    }

    sql.setSql("UPDATE DATALIST SET ENTTEXT=:ENTTEXT, SHOUGOU=:SHOUGOU, DATATYPE=:DATATYPE, CODETYPE=:CODETYPE, "
               "NENDO=:NENDO, KISHU=:KISHU, KIMATU=:KIMATU, TANTOU=:TANTOU, VER_MAJOR=:VER_MAJOR, "
               "VER_MINOR1=:VER_MINOR1, VER_MINOR2=0, VER_TEXT=:VER_TEXT, DATACODE=:DATACODE WHERE REC=:REC");
    for (const auto& company : m_companies) {
        const DemoCompanyEntry& entry = company->entry();
        sql.param("ENTTEXT").setText(company->listName());
        sql.param("SHOUGOU").setText(company->companyName());
        sql.param("DATATYPE").setInteger(entry.dataType);
        sql.param("CODETYPE").setInteger(entry.codeType);
        sql.param("NENDO").setInteger(entry.term);
        sql.param("KISHU").setDate(company->fiscalYear().start);
        sql.param("KIMATU").setDate(company->fiscalYear().end);
        sql.param("TANTOU").setInteger(DemoOperators().back().code);
        sql.param("VER_MAJOR").setInteger(entry.versionMajor);
        sql.param("VER_MINOR1").setInteger(entry.versionMinor1);
        sql.param("VER_TEXT").setText(company->productVersionName());
        sql.param("DATACODE").setText(company->dataCode());
        sql.param("REC").setInteger(company->slot());
        sql.execute();
    }

    // The settings row each operator gets at the first log-on, with the product's defaults.
    sql.setSql("INSERT INTO SYSDEF (OPCODE, DATADIR, SANKAKUPLUS, COLHEADERCOLOR, COLHEADERGRADCOLOR1, "
               "COLHEADERGRADCOLOR2, CLIENTCOLOR, CLIENTCOLOR1, CLIENTCOLOR2, TOTALCOLOR, ACTIVECOLOR, NETCOLOR1, "
               "NETCOLOR2, PLINECOLOR1, PLINECOLOR2, DICSWITCH, DICTEKAUTO, DICTORAUTO) VALUES (:OPCODE, :DATADIR, "
               "1, 14408667, 16777215, 14408667, 16777215, 16777215, 14807295, 9357311, 2386943, 14155735, "
               "14155735, 30976, 30976, 0, 1, 1)");
    for (const DemoOperatorEntry& op : DemoOperators()) {
        sql.param("OPCODE").setInteger(FullOperatorCode(op.code));
        // The administrator last worked on the first data set, which is proposed first.
        sql.param("DATADIR").setText(op.allBranches ? PathText(m_companies.front()->folder()) : std::string());
        sql.execute();
    }
    sql.setSql("INSERT INTO SYSREG (OPCODE, SCODE, STYPE, STEXT) VALUES (:OPCODE, :SCODE, :STYPE, :STEXT)");
    auto putSystemSetting = [&sql](int opcode, const char* code, const char* text) {
        sql.param("OPCODE").setInteger(opcode);
        sql.param("SCODE").setText(Sjis(code));
        sql.param("STYPE").setText(Sjis("整数"));
        sql.param("STEXT").setText(text);
        sql.execute();
    };
    for (const DemoOperatorEntry& op : DemoOperators()) {
        const int opcode = FullOperatorCode(op.code);
        putSystemSetting(opcode, "摘要＿辞書開く区分", "1");
        putSystemSetting(opcode, "摘要＿連想開く区分", "0");
        putSystemSetting(opcode, "摘要＿自動開く区分", "1");
        putSystemSetting(opcode, "摘要＿入力なし区分", "0");
        putSystemSetting(opcode, "取引先＿辞書開く区分", "1");
        putSystemSetting(opcode, "取引先＿連想開く区分", "0");
        putSystemSetting(opcode, "取引先＿自動開く区分", "1");
        putSystemSetting(opcode, "取引先＿入力なし区分", "0");
        putSystemSetting(opcode, "サーバのデータの場所", "0");
    }
    // The damage check is a setting of the group, kept under its administrator code.
    putSystemSetting(FullOperatorCode(9999), "データ破損チェック区", "1");

    const DemoOffice& office = DemoOfficeInfo();
    sql.setSql("INSERT INTO SYSTEMINI (REC, RESERVE1, RESERVE2, RESERVE3, RESERVE4, RESERVE5, SSTR) "
               "VALUES (:REC, 0, 0, 0, 0, 0, :SSTR)");
    sql.param("REC").setInteger(10);
    sql.param("SSTR").setText(Sjis("NAME=") + Sjis(office.name) + "\r\n" + Sjis("JYUSHO=") + Sjis(office.address) +
                              "\r\n" + Sjis("TEL=") + office.telephone);
    sql.execute();
    // Row 20: RESERVE1 0 keeps the rights check on.
    sql.param("REC").setInteger(20);
    sql.param("SSTR").setText("");
    sql.execute();

    transaction.commit();
    attachment.detach();
}

std::vector<QString> DemoInstallation::reportLines() const
{
    std::vector<QString> lines;
    if (!m_options.server.empty()) {
        lines.push_back(
            QStringLiteral("サーバー %1 フォルダ %2").arg(native(m_options.server), native(m_places->dataFolder)));
    }
    const DemoCompany* branched = nullptr;
    for (const auto& company : m_companies) {
        if (company->entry().branches) {
            branched = company.get();
        }
    }
    for (std::size_t i = 0; i < m_logins.size(); ++i) {
        const DemoOperatorEntry& op = DemoOperators()[i];
        QString scope = op.allBranches
                            ? QStringLiteral("すべてのデータ")
                            : QStringLiteral("データ %1 は一部の支店のみ").arg(branched ? branched->slot() : 0);
        lines.push_back(QStringLiteral("オペレータ %1 パスワード %2 %3（業務レベル %4、%5）")
                            .arg(op.code)
                            .arg(QString::fromStdString(m_logins[i].password), QString::fromUtf8(op.name))
                            .arg(op.jobLevel)
                            .arg(scope));
    }
    for (const auto& company : m_companies) {
        lines.push_back(slotLine(*company));
    }
    return lines;
}

QString DemoInstallation::slotLine(const DemoCompany& company) const
{
    const DemoCompanyEntry& entry = company.entry();
    const YearMonthDay start = DecodeDate(company.fiscalYear().start);
    const YearMonthDay end = DecodeDate(company.fiscalYear().end);
    const auto date = [](const YearMonthDay& day) {
        return QStringLiteral("%1/%2/%3")
            .arg(day.year)
            .arg(day.month, 2, 10, QLatin1Char('0'))
            .arg(day.day, 2, 10, QLatin1Char('0'));
    };
    // The edition name ("23版") is what the data selection shows in its version column.
    QString details =
        QStringLiteral("%1・%2、会計期間 %3～%4、締め日 %5、資産 %6 件")
            .arg(FromCp932(company.productVersionName()), QString::fromStdString(company.versionText()), date(start),
                 date(end),
                 entry.closingDay == 99 ? QStringLiteral("末日") : QStringLiteral("%1日").arg(entry.closingDay))
            .arg(company.assetCount());
    if (entry.branches) {
        details += QStringLiteral("、支店あり");
    }
    if (!company.dataPassword().empty()) {
        details += QStringLiteral("、データのパスワード %1").arg(QString::fromStdString(company.dataPassword()));
    }
    return QStringLiteral("データ %1 %2 %3 %4（%5）")
        .arg(company.slot())
        .arg(native(company.folder()), QString::fromUtf8(DemoCompany::dataTypeName(entry.dataType)),
             FromCp932(company.companyName()), details);
}

} // namespace rendo
