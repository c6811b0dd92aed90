#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rendo {

class DemoCompany;
struct FbConnectOptions;

struct DemoOptions
{
    std::string root;  // becomes MBRENDO_ROOT
    int companies = 0; // further plain corporations
    int assets = 0;    // generated assets added to the first company
    std::uint64_t seed = 1;
    bool force = false;        // build into a folder that is not empty
    std::string programFolder; // holds AppInfo.ini; the layouts: SchemaFolderFor(programFolder)
    // A database server ("host/port" or "host"): the databases are made through it and the
    // settings name it for client/server log-on. Empty: a stand-alone installation.
    std::string server;
    // The server's data folder, as the server sees it (default: the installation's own
    // data folder). The server is on this computer, or sees the folder at the same path.
    std::string serverFolder;
    // The settings file of that server's file procedures (rendo_udr.conf), for a server of
    // one's own: the system database made is added to it (DemoUdrSettings). Empty: left to
    // whoever keeps the server's settings.
    std::string udrSettings;
};

// The accounting product's side of the world in a folder: machine registry, settings files,
// the system database and company data sets, as the product would have left them after
// installation and some work. The same seed gives the same databases.
//
// Use: prepare(), then build(); when build() throws, the caller shuts the database engine
// down and calls removeUnfinished(), so that no half-built installation stays behind.
class DemoInstallation
{
public:
    explicit DemoInstallation(DemoOptions options);
    ~DemoInstallation();
    DemoInstallation(const DemoInstallation&) = delete;
    DemoInstallation& operator=(const DemoInstallation&) = delete;

    // Reads the product description and checks the options and the folder. A folder that
    // is not empty is refused unless forced; forcing removes the places of an earlier
    // installation from it (and nothing else). Creates the folder when absent. Throws
    // std::runtime_error with a message for people (UTF-8) and changes nothing then.
    void prepare();
    // Builds the installation; throws on any failure.
    void build();
    // Takes away what build() made. Never throws.
    void removeUnfinished() noexcept;

    // The folder of the database layouts: "schema" beside the program (the build tree), else the
    // shared data of an installation, found from the program's folder so that an installation
    // unpacked under any root works. When neither exists, the first, which the message names.
    static std::string SchemaFolderFor(const std::string& programFolder);

    // The absolute folder (after prepare()).
    const std::string& root() const { return m_root; }
    // What to use, in Japanese for the user: with a server, "サーバー HOST/PORT フォルダ FOLDER";
    // one line per operator, "オペレータ CODE パスワード PASSWORD NAME（…）"; one per data set,
    // "データ SLOT FOLDER KIND NAME（EDITION・VERSION、…、資産 N 件…）". Scripts read the words
    // up to the name by their places, separated by single spaces.
    std::vector<QString> reportLines() const;

private:
    struct Places;
    struct Description;
    struct Login
    {
        int code;
        std::string password;
    };

    void readDescription();
    void writeRegistry() const;
    void writeSettings() const;
    void writeSecurity();
    void createTemplates(const FbConnectOptions& options);
    void createSystemDatabase(const FbConnectOptions& options);
    void removeOwnPlaces() const noexcept;
    void removeServerPlaces() const noexcept;
    void prepareServerFolder();
    bool serverFolderIsOwn() const;
    QString slotLine(const DemoCompany& company) const;
    // The name the client library opens: through the server when there is one.
    std::string databaseName(const std::string& path) const;

    DemoOptions m_options;
    std::string m_root;
    std::unique_ptr<Description> m_description;
    std::unique_ptr<Places> m_places;
    bool m_createdRoot = false;
    bool m_rootWasEmpty = false;
    bool m_createdServerFolder = false;
    bool m_building = false;
    std::string m_easyAlphabet;
    std::string m_easyKey;
    std::vector<Login> m_logins;
    std::vector<std::unique_ptr<DemoCompany>> m_companies;
};

} // namespace rendo
