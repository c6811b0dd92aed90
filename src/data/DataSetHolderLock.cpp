#include "DataSetHolderLock.h"

#include "DataPaths.h"
#include "SharedSettings.h"
#include "TDataInfomation.h"
#include "util/Cp932.h"
#include "util/MessageService.h"

#include <QString>
#include <cstdint>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rendo {

DataSetHolderLock::~DataSetHolderLock()
{
    release();
}

DataSetHolderLock::Result DataSetHolderLock::acquire(const std::string& dataFolder)
{
    release();
    const std::string path = JoinDataPath(dataFolder, kFileName);
    // Read access is enough for flock, so operators who share the folder can all take it;
    // O_NONBLOCK keeps a FIFO planted in its place from stopping us, and CLOEXEC keeps programs
    // we start from holding it after we are gone.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        return Result::Unusable;
    }
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return Result::Unusable;
    }
    int locked = 0;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? Result::HeldElsewhere : Result::Unusable;
    }
    m_fd = fd;
    return Result::Acquired;
}

void DataSetHolderLock::release()
{
    if (m_fd >= 0) {
        // Closing the only descriptor of the open file releases the lock.
        ::close(m_fd);
        m_fd = -1;
    }
}

namespace {

// True when some process has the company database of the folder attached (or it cannot be
// looked at): the engine keeps a lock on the file for as long as it is open.
bool CompanyDatabaseAttached(const std::string& folder)
{
    const std::string file = JoinDataPath(folder, Shared().CompanyDbFileName);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return errno != ENOENT;
    }
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (free) {
        ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return !free;
}

} // namespace

HolderState RecoverAbandonedDataSet(const std::string& folder)
{
    if (Shared().ConnectionMode != TConnectionMode::StandAlone) {
        return HolderState::NotInUse;
    }
    TDataInfomation info;
    info.setMode(0);
    TDataInfomationRec rec;
    if (info.ReadIniFile(Shared().DatabaseHost, folder, rec) == 0 || rec.Status != 2) {
        return HolderState::NotInUse;
    }
    // Taking the lock for the repair keeps a program that opens the data set meanwhile from
    // having its own mark undone.
    DataSetHolderLock lock;
    if (lock.acquire(folder) != DataSetHolderLock::Result::Acquired) {
        return HolderState::InUse;
    }
    // A program that does not take our lock (the accounting product itself) may have it open:
    // the database engine holds a lock on the company database for as long as it is attached.
    if (CompanyDatabaseAttached(folder)) {
        return HolderState::InUse;
    }
    if (!info.SetDataStatus(folder, 1)) {
        return HolderState::InUse;
    }
    const std::int64_t groupBase = static_cast<std::int64_t>(Shared().GroupId) * 10000;
    const std::int64_t code = groupBase > 0 ? rec.OpCode % groupBase : rec.OpCode;
    ShowMessage(MessageKind::Warning,
                QStringLiteral("前回このデータを使用中に終了したプログラムがあったため、データの状態を回復しました。\r"
                               "【データフォルダ】%1\r【オペレータ】%2 %3")
                    .arg(FromCp932(folder))
                    .arg(code)
                    .arg(FromCp932(rec.OpName)),
                mbOK);
    return HolderState::Recovered;
}

} // namespace rendo
