#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace rendo {

class WritebackFlusher;

// The mode the new file gets. A new file (none at the target, or something other than a
// plain file there) gets newMode: less the umask (and shaped by a default ACL) as the kernel
// applies them, or exactly as given. A replaced plain file can keep its mode and, where the
// user belongs to it, its group.
struct FileModeRule
{
    mode_t newMode = 0666;
    bool applyUmask = true;
    bool keepReplacedMode = true;
    bool keepReplacedGroup = false;

    // A replaced file keeps its mode; a new one gets createMode less the umask.
    static FileModeRule keepOrCreate(mode_t createMode = 0666) { return {createMode & 0777, true, true, false}; }
    // The same, and a replaced file also keeps its group where the user may.
    static FileModeRule keepWithGroupOrCreate(mode_t createMode) { return {createMode & 0777, true, true, true}; }
    // Exactly this mode, whatever stood at the target and whatever the umask.
    static FileModeRule exactly(mode_t mode) { return {mode & 07777, false, false, false}; }
};

// Replaces a file whole: the new contents go into a scratch file beside the target
// (".NAME.rendo-tmp." and ten random letters and digits, made exclusively, never through a
// symbolic link, readable by the owner only and held with flock while it is written); commit()
// gives it its mode, flushes it, renames it over the target and flushes the folder. The folder
// is opened once, by open(), following the links of its path, and the scratch file, the rename
// and the flush all act on that one folder, so the folder flushed is the one written. Readers
// see the earlier file or the whole new one, never a partial one. A step that fails before the
// rename removes the scratch file and leaves the earlier file as it was; so does a writer
// destroyed before commit(). Whatever stands at the target (a link, a FIFO) is replaced by the
// new file, never written through: a caller that means to replace the file a link points at
// passes the resolved path.
class AtomicFileWriter
{
public:
    // The step that failed; Done when none did.
    enum class Step
    {
        Done,
        Inspect,     // looking at what stands at the target
        Create,      // making the scratch file
        Write,       // writing into it
        ReadSource,  // reading the file copyFrom copies
        SetMode,     // giving it its final mode
        Flush,       // flushing it to the disk
        Close,       // closing it
        Rename,      // renaming it over the target
        OpenFolder,  // opening the folder to flush it: the target is already replaced
        FlushFolder, // flushing the folder: the target is already replaced
    };
    struct Result
    {
        Step step = Step::Done;
        int error = 0; // the errno of the failed step

        bool ok() const { return step == Step::Done; }
        // The target holds the new contents (only making the rename durable may have failed).
        bool replaced() const { return ok() || step == Step::OpenFolder || step == Step::FlushFolder; }
    };

    AtomicFileWriter(std::string target, FileModeRule rule);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Looks at the target and makes the scratch file; once only.
    Result open();
    // Appends to the scratch file. Past the first flushing step a WritebackFlusher makes what
    // is written durable as the file grows, so that commit's flush finds little left however
    // large the file; a file smaller than a step is flushed by commit alone. A flush the disk
    // failed is a failure (Flush) here or at commit, never lost.
    Result write(std::string_view bytes);
    // Appends the first size bytes of source (read from offset 0, its own offset untouched):
    // in the kernel where the file systems allow, flushed as it goes as write() is. A source
    // shorter than size is a failure.
    Result copyFrom(int source, std::uint64_t size);
    // Waits for the flushing thread, sets the mode, flushes, closes, renames and flushes the
    // folder. After any outcome the writer is spent.
    Result commit();

    // The scratch file's descriptor while open (-1 otherwise), for what only a descriptor does.
    int descriptor() const { return m_fd; }
    const std::string& target() const { return m_target; }
    // The scratch file's name, also after a failure has removed it (for messages).
    const std::string& scratchPath() const { return m_scratchName; }
    // The folder the scratch file is made in and that is flushed.
    const std::string& folder() const { return m_folder; }

    // Removes the scratch files that processes left when they died in target's folder, of any
    // target there (this user's own plain files that no process holds); those being written
    // now stay. Only names with the scratch marker are ours: a hidden file of the older form
    // ".NAME." and ten characters cannot be told from a user's own and is left alone.
    static void removeLeftovers(const std::string& target);
    // Replaces target with a symbolic link to linkTo in the same way: made under a scratch
    // name beside it, renamed over it, the folder flushed.
    static Result replaceWithLink(const std::string& target, const std::string& linkTo);
    // Flushes a folder, so that a rename or a new entry in it survives a crash: 0, or the errno
    // of the failure. File systems that cannot flush a folder (EINVAL) count as done.
    static int flushFolder(const std::string& folder);

private:
    Result fail(Step step, int error);
    Result finishFolder();
    Result afterWrite();
    void stopFlusher();
    bool openFolder();
    void closeFolder();
    void dropScratch();

    std::string m_target;
    std::string m_folder;
    std::string m_name; // the target's name in m_folder
    FileModeRule m_rule;
    std::string m_scratch; // the scratch file while it exists
    std::string m_scratchName;
    std::string m_scratchBase; // its name in m_folder
    int m_fd = -1;
    int m_folderFd = -1;             // m_folder, while the writer works
    bool m_folderUnreadable = false; // held without reading rights: it cannot be flushed
    std::uint64_t m_written = 0;     // bytes in the scratch file
    // Flushes the scratch file as it grows; from the first step written until commit or failure.
    std::unique_ptr<WritebackFlusher> m_flusher;
    bool m_flusherUnavailable = false; // no thread could be started: commit flushes all
    mode_t m_finalMode = 0;
    gid_t m_group = static_cast<gid_t>(-1);
    bool m_opened = false;
    bool m_spent = false;
};

// Writes every byte to the descriptor, again after a signal interrupted a write; false (errno
// set) when a write fails, part of the bytes then written.
bool WriteAllTo(int fd, const char* data, std::size_t size);

} // namespace rendo
