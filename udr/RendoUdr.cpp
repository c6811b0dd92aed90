// The procedures DIRECTORYTEST, FILEOPERATION and LONGTOSHORTFILENAME of the system
// database, served by the Firebird server's UDR engine from this module
// (EXTERNAL NAME 'rendo_udr!<procedure name>', declared in schema/system-udr.sql).
// Each call answers one row, worked out when the procedure is opened, and works only under
// the data roots of the settings file beside this module (ServerDataRoots.h), and only for
// a caller in a system database that file names who owns it or holds the role (ServerCaller.h). The module runs
// inside the server process: nothing here may throw past the engine or end the process.

#define FB_UDR_STATUS_TYPE ::Firebird::ThrowStatusWrapper
#include <firebird/UdrCppEngine.h>

#include "ServerCaller.h"
#include "ServerDataRoots.h"
#include "ServerFileOperations.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rendo {
namespace {

using Status = Firebird::ThrowStatusWrapper;

// The declared sizes in bytes: VARCHAR(10) and VARCHAR(1024) in SJIS_0208.
constexpr unsigned kModeBytes = 20;
constexpr unsigned kPathBytes = 2048;
// Texts are taken as OCTETS, so the module sees the bytes that the client sent.
constexpr unsigned kOctetsCharSet = 1;

void describeText(Status* status, Firebird::IMetadataBuilder* builder, unsigned index, unsigned bytes)
{
    builder->setType(status, index, SQL_VARYING);
    builder->setLength(status, index, bytes);
    builder->setCharSet(status, index, kOctetsCharSet);
}

void describeInteger(Status* status, Firebird::IMetadataBuilder* builder, unsigned index)
{
    builder->setType(status, index, SQL_LONG);
    builder->setLength(status, index, sizeof(ISC_LONG));
    builder->setScale(status, index, 0);
}

template <unsigned N>
std::string textOf(const Firebird::FbVarChar<N>& value, ISC_SHORT null)
{
    return null ? std::string() : std::string(value.str, std::min<unsigned>(value.length, N));
}

template <unsigned N>
void setText(Firebird::FbVarChar<N>& target, const std::string& text)
{
    const auto length = static_cast<ISC_USHORT>(std::min<std::size_t>(text.size(), N));
    std::copy_n(text.data(), length, target.str);
    target.length = length;
}

// Message layouts; each field is followed by its null flag, as the engine lays them out.
struct DirectoryTestInput
{
    struct Type
    {
        Firebird::FbVarChar<kModeBytes> mode;
        ISC_SHORT modeNull;
        Firebird::FbVarChar<kPathBytes> filePath1;
        ISC_SHORT filePath1Null;
    };

    static void setup(Status* status, Firebird::IMetadataBuilder* builder)
    {
        describeText(status, builder, 0, kModeBytes);
        describeText(status, builder, 1, kPathBytes);
    }
};

struct FileOperationInput
{
    struct Type
    {
        Firebird::FbVarChar<kModeBytes> mode;
        ISC_SHORT modeNull;
        Firebird::FbVarChar<kPathBytes> filePath1;
        ISC_SHORT filePath1Null;
        Firebird::FbVarChar<kPathBytes> filePath2;
        ISC_SHORT filePath2Null;
    };

    static void setup(Status* status, Firebird::IMetadataBuilder* builder)
    {
        describeText(status, builder, 0, kModeBytes);
        describeText(status, builder, 1, kPathBytes);
        describeText(status, builder, 2, kPathBytes);
    }
};

struct WboolOutput
{
    struct Type
    {
        ISC_LONG wbool;
        ISC_SHORT wboolNull;
    };

    static void setup(Status* status, Firebird::IMetadataBuilder* builder) { describeInteger(status, builder, 0); }
};

struct ShortNameInput
{
    struct Type
    {
        Firebird::FbVarChar<kPathBytes> longName;
        ISC_SHORT longNameNull;
    };

    static void setup(Status* status, Firebird::IMetadataBuilder* builder)
    {
        describeText(status, builder, 0, kPathBytes);
    }
};

struct ShortNameOutput
{
    struct Type
    {
        Firebird::FbVarChar<kPathBytes> shortName;
        ISC_SHORT shortNameNull;
    };

    static void setup(Status* status, Firebird::IMetadataBuilder* builder)
    {
        describeText(status, builder, 0, kPathBytes);
    }
};

// The folder this module was loaded from, where its settings file lies; empty when the
// loader cannot say, which leaves no roots at all.
std::string moduleFolder()
{
    Dl_info info = {};
    if (::dladdr(reinterpret_cast<void*>(&moduleFolder), &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    const std::string file(info.dli_fname);
    const std::size_t slash = file.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string() : file.substr(0, slash);
}

// What the engine says of the calling attachment: the database's file, whether its user owns
// the database and whether it logged on with the procedures' role.
constexpr const char* kCallerQuery =
    "SELECT CAST(MON$DATABASE_NAME AS VARCHAR(4000) CHARACTER SET OCTETS), "
    "CASE WHEN MON$OWNER = CURRENT_USER THEN 1 ELSE 0 END, "
    "CASE WHEN CURRENT_ROLE = 'RENDO_SERVER_FILES' THEN 1 ELSE 0 END FROM MON$DATABASE";

// One text field of a fetched row, read through the row's own layout.
std::string textField(Status* status, Firebird::IMessageMetadata* meta, const unsigned char* row, unsigned index)
{
    if (meta->getType(status, index) != SQL_VARYING ||
        *reinterpret_cast<const ISC_SHORT*>(row + meta->getNullOffset(status, index))) {
        return {};
    }
    const unsigned char* field = row + meta->getOffset(status, index);
    ISC_USHORT length = 0;
    std::memcpy(&length, field, sizeof length);
    return std::string(reinterpret_cast<const char*>(field + sizeof length),
                       std::min<unsigned>(length, meta->getLength(status, index)));
}

bool flagField(Status* status, Firebird::IMessageMetadata* meta, const unsigned char* row, unsigned index)
{
    if (meta->getType(status, index) != SQL_LONG ||
        *reinterpret_cast<const ISC_SHORT*>(row + meta->getNullOffset(status, index))) {
        return false;
    }
    ISC_LONG value = 0;
    std::memcpy(&value, row + meta->getOffset(status, index), sizeof value);
    return value == 1;
}

// An interface of the engine's, released when it goes.
template <typename T>
class Held
{
public:
    explicit Held(T* held) : m_held(held) {}
    ~Held()
    {
        if (m_held) {
            m_held->release();
        }
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    T* operator->() const { return m_held; }
    T* get() const { return m_held; }
    // Handed back to the engine by a call that frees it (close, commit).
    T* letGo() { return std::exchange(m_held, nullptr); }

private:
    T* m_held;
};

// Asks the engine, in the caller's own attachment. A transaction of its own, so that the
// monitoring snapshot this takes does not stay in the caller's. Throws what the engine
// throws; the caller counts that as a refusal.
ServerCaller askCaller(Status* status, Firebird::IExternalContext* context)
{
    Held<Firebird::IAttachment> attachment(context->getAttachment(status));
    Held<Firebird::ITransaction> transaction(attachment->startTransaction(status, 0, nullptr));
    Held<Firebird::IResultSet> rows(attachment->openCursor(status, transaction.get(), 0, kCallerQuery, SQL_DIALECT_V6,
                                                           nullptr, nullptr, nullptr, nullptr, 0));
    Held<Firebird::IMessageMetadata> meta(rows->getMetadata(status));
    std::vector<unsigned char> row(meta->getMessageLength(status));
    ServerCaller caller;
    if (meta->getCount(status) == 3 && rows->fetchNext(status, row.data()) == Firebird::IStatus::RESULT_OK) {
        caller.databaseFile = textField(status, meta.get(), row.data(), 0);
        caller.ownsDatabase = flagField(status, meta.get(), row.data(), 1);
        caller.holdsRole = flagField(status, meta.get(), row.data(), 2);
    }
    rows->close(status);
    rows.letGo();
    transaction->commit(status);
    transaction.letGo();
    return caller;
}

// The data roots when the module may act for this call, else none: every operation is then
// refused. The settings are read at every call, so that a changed list needs no restart of
// the server.
std::vector<std::string> rootsForCall(Firebird::IExternalContext* context)
{
    const std::string folder = moduleFolder();
    if (folder.empty()) {
        return {};
    }
    ServerModuleSettings settings = LoadServerModuleSettings(folder);
    if (settings.roots.empty()) {
        return {};
    }
    Firebird::IStatus* raw = context->getMaster()->getStatus();
    Status status(raw);
    ServerCaller caller;
    try {
        caller = askCaller(&status, context);
    } catch (...) {
        caller = {};
    }
    raw->dispose();
    return ServerCallerMayAct(caller, settings.systemDatabases) ? std::move(settings.roots)
                                                                : std::vector<std::string>();
}

void answerDirectoryTest(const DirectoryTestInput::Type& in, WboolOutput::Type& out,
                         const std::vector<std::string>& roots)
{
    out.wboolNull = 0;
    out.wbool = 0;
    if (!in.modeNull && !in.filePath1Null && !roots.empty()) {
        out.wbool = ServerDirectoryTest(textOf(in.mode, 0), textOf(in.filePath1, 0), roots) ? 1 : 0;
    }
}

void answerFileOperation(const FileOperationInput::Type& in, WboolOutput::Type& out,
                         const std::vector<std::string>& roots)
{
    out.wboolNull = 0;
    out.wbool = 0;
    if (!in.modeNull && !in.filePath1Null && !roots.empty()) {
        out.wbool = ServerFileOperation(textOf(in.mode, 0), textOf(in.filePath1, 0),
                                        textOf(in.filePath2, in.filePath2Null), roots)
                        ? 1
                        : 0;
    }
}

void answerShortName(const ShortNameInput::Type& in, ShortNameOutput::Type& out, const std::vector<std::string>& roots)
{
    out.shortNameNull = 0;
    setText(out.shortName,
            roots.empty() ? std::string() : ServerShortFileName(textOf(in.longName, in.longNameNull), roots));
}

// A selectable procedure that answers one row.
template <typename In, typename Out,
          void (*Answer)(const typename In::Type&, typename Out::Type&, const std::vector<std::string>&)>
class OneRowProcedure : public Firebird::Udr::Procedure<OneRowProcedure<In, Out, Answer>, Status>
{
public:
    using InMessage = In;
    using OutMessage = Out;

    OneRowProcedure(Status*, Firebird::IExternalContext*, Firebird::IRoutineMetadata*) {}

    Firebird::IExternalResultSet* open(Status*, Firebird::IExternalContext* context, void* in, void* out) override
    {
        auto* input = static_cast<typename In::Type*>(in);
        auto* output = static_cast<typename Out::Type*>(out);
        try {
            Answer(*input, *output, rootsForCall(context));
        } catch (...) {
            // Only running out of memory gets here; the answer stays a failure.
        }
        // The engine owns the result set from here and releases it with dispose().
        return std::make_unique<Row>(context, this, input, output).release();
    }

private:
    class Row : public Firebird::Udr::ResultSet<Row, OneRowProcedure, In, Out, Status>
    {
    public:
        Row(Firebird::IExternalContext* context, OneRowProcedure* procedure, typename In::Type* in,
            typename Out::Type* out)
            : Firebird::Udr::ResultSet<Row, OneRowProcedure, In, Out, Status>(context, procedure, in, out)
        {
        }

        FB_BOOLEAN fetch(Status*) override
        {
            const bool first = !m_delivered;
            m_delivered = true;
            return first ? FB_TRUE : FB_FALSE;
        }

    private:
        bool m_delivered = false;
    };
};

using DirectoryTestProcedure = OneRowProcedure<DirectoryTestInput, WboolOutput, &answerDirectoryTest>;
using FileOperationProcedure = OneRowProcedure<FileOperationInput, WboolOutput, &answerFileOperation>;
using ShortNameProcedure = OneRowProcedure<ShortNameInput, ShortNameOutput, &answerShortName>;

// Registered with the engine when the module is loaded.
Firebird::Udr::ProcedureFactoryImpl<DirectoryTestProcedure, Status> directoryTestFactory("DIRECTORYTEST");
Firebird::Udr::ProcedureFactoryImpl<FileOperationProcedure, Status> fileOperationFactory("FILEOPERATION");
Firebird::Udr::ProcedureFactoryImpl<ShortNameProcedure, Status> shortNameFactory("LONGTOSHORTFILENAME");

} // namespace
} // namespace rendo

FB_UDR_IMPLEMENT_ENTRY_POINT
