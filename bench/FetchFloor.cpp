// The floor of reading the export's rows: the Firebird client library fetching the rows of the
// given queries into its message buffer, one row after another, with no conversion and no text
// work. It attaches as the programs do (the SJIS_0208 connection character set, dialect 3, the
// embedded engine for a file name and the remote provider for "host/port:file"), runs every
// query of the file in one read-only transaction and prints the rows fetched per query.
//
//     export-fetch-floor DATABASE SQL_FILE [USER [PASSWORD]]      (default user SYSDBA)
//
// SQL_FILE holds the queries, each ending with ";" at the end of a line. Exit status 1 when
// the database cannot be read or a query fails (the engine's message on standard error).

#include <firebird/Interface.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Firebird::IAttachment;
using Firebird::IMaster;
using Firebird::IMessageMetadata;
using Firebird::IProvider;
using Firebird::IResultSet;
using Firebird::IStatement;
using Firebird::ITransaction;
using Firebird::IXpbBuilder;
using Firebird::ThrowStatusWrapper;

// The queries of the file: split after every line that ends with ";", the ";" dropped.
std::vector<std::string> ReadQueries(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> queries;
    std::string line;
    std::string current;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
            line.pop_back();
        }
        const bool ends = !line.empty() && line.back() == ';';
        if (ends) {
            line.pop_back();
        }
        current += line;
        current += '\n';
        if (ends) {
            queries.push_back(current);
            current.clear();
        }
    }
    return queries;
}

bool IsRemoteName(const std::string& name)
{
    const std::string::size_type colon = name.find(':');
    const std::string::size_type slash = name.find('/');
    return colon != std::string::npos && slash != std::string::npos && slash < colon;
}

IAttachment* Attach(IMaster* master, ThrowStatusWrapper& status, const std::string& database, const std::string& user,
                    const std::string& password)
{
    IXpbBuilder* dpb = master->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&status, isc_dpb_user_name, user.c_str());
    if (!password.empty()) {
        dpb->insertString(&status, isc_dpb_password, password.c_str());
    }
    dpb->insertString(&status, isc_dpb_lc_ctype, "SJIS_0208");
    dpb->insertString(&status, isc_dpb_config, IsRemoteName(database) ? "Providers=Remote" : "Providers=Engine12");
    dpb->insertInt(&status, isc_dpb_sql_dialect, 3);
    IProvider* provider = master->getDispatcher();
    IAttachment* attachment =
        provider->attachDatabase(&status, database.c_str(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
    provider->release();
    dpb->dispose();
    return attachment;
}

// Fetches every row of the query into one buffer; the number of rows.
long long FetchAll(ThrowStatusWrapper& status, IAttachment* attachment, ITransaction* transaction,
                   const std::string& sql)
{
    IStatement* statement =
        attachment->prepare(&status, transaction, 0, sql.c_str(), 3, IStatement::PREPARE_PREFETCH_METADATA);
    IMessageMetadata* metadata = statement->getOutputMetadata(&status);
    std::vector<unsigned char> buffer(metadata->getMessageLength(&status));
    IResultSet* cursor = statement->openCursor(&status, transaction, nullptr, nullptr, metadata, 0);
    long long rows = 0;
    while (cursor->fetchNext(&status, buffer.data()) == Firebird::IStatus::RESULT_OK) {
        ++rows;
    }
    cursor->close(&status);
    metadata->release();
    statement->free(&status);
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 5) {
        std::fputs("usage: export-fetch-floor DATABASE SQL_FILE [USER [PASSWORD]]\n", stderr);
        return 2;
    }
    const std::vector<std::string> queries = ReadQueries(argv[2]);
    if (queries.empty()) {
        std::fprintf(stderr, "export-fetch-floor: no query in %s\n", argv[2]);
        return 1;
    }
    IMaster* master = Firebird::fb_get_master_interface();
    ThrowStatusWrapper status(master->getStatus());
    int result = 0;
    try {
        IAttachment* attachment =
            Attach(master, status, argv[1], argc > 3 ? argv[3] : "SYSDBA", argc > 4 ? argv[4] : "");
        const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency, isc_tpb_wait};
        ITransaction* transaction = attachment->startTransaction(&status, sizeof tpb, tpb);
        for (const std::string& sql : queries) {
            std::printf("%lld\n", FetchAll(status, attachment, transaction, sql));
        }
        transaction->commit(&status);
        attachment->detach(&status);
    } catch (const Firebird::FbException& error) {
        char text[1024];
        master->getUtilInterface()->formatStatus(text, sizeof text, error.getStatus());
        std::fprintf(stderr, "export-fetch-floor: %s\n", text);
        result = 1;
    }
    status.dispose();
    // The embedded engine ends its threads before the process does.
    fb_shutdown(0, fb_shutrsn_app_stopped);
    return result;
}
