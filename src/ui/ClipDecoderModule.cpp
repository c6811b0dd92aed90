/*
 * Finds the decoder library, loads it at most once per module object and hands out a table of its
 * functions. Shared takes the file named through UseFile or derives one from the running program
 * with FileFor. The first Api call loads the library and keeps the outcome for later calls. One
 * lock guards both the chosen file name and the loading.
 */
#include "ClipDecoderModule.h"

#include <QFileInfo>

#include <mutex>

namespace rendo {
namespace {

std::mutex& SharedLock()
{
    static std::mutex lock;
    return lock;
}

QString& SharedFile()
{
    static QString file;
    return file;
}

} // namespace

QString ClipDecoderModule::FileFor(const QString& program)
{
    // A program /opt/app/bin/menu gives /opt/app/bin/modules/librendo_clip.so.
    return QFileInfo(program).absolutePath() + QLatin1Char('/') + kFolder + QLatin1Char('/') + kFileName;
}

ClipDecoderModule::ClipDecoderModule(QString path) : m_library(std::move(path)) {}

ClipDecoderModule& ClipDecoderModule::Shared()
{
    static ClipDecoderModule* shared = [] {
        const std::lock_guard<std::mutex> guard(SharedLock());
        // The link names the program's own file, also when it was started through a link of /usr/bin.
        const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        // If the program's path cannot be found either, the name stays empty and Load refuses it.
        const QString file = !SharedFile().isEmpty() ? SharedFile() : program.isEmpty() ? QString() : FileFor(program);
        // Never destroyed: a decoder library is not unloaded while the process runs.
        return new ClipDecoderModule(file);
    }();
    return *shared;
}

void ClipDecoderModule::UseFile(const QString& path)
{
    const std::lock_guard<std::mutex> guard(SharedLock());
    SharedFile() = path;
}

const ClipDecoderModule::Functions* ClipDecoderModule::Api()
{
    const std::lock_guard<std::mutex> guard(SharedLock());
    if (!m_tried) {
        // Set before loading, so a failed attempt is not repeated.
        m_tried = true;
        m_usable = Load();
    }
    return m_usable ? &m_functions : nullptr;
}

bool ClipDecoderModule::Load()
{
    if (m_library.fileName().isEmpty() || !QFileInfo(m_library.fileName()).isFile() || !m_library.load()) {
        return false;
    }
    const auto version =
        reinterpret_cast<decltype(&rendo_clip_api_version)>(m_library.resolve("rendo_clip_api_version"));
    // The version is checked before any other function is resolved, as their signatures hold only
    // for this version.
    if (version == nullptr || version() != RENDO_CLIP_API_VERSION) {
        return false;
    }
    m_functions.open = reinterpret_cast<decltype(m_functions.open)>(m_library.resolve("rendo_clip_open"));
    m_functions.intervalMs =
        reinterpret_cast<decltype(m_functions.intervalMs)>(m_library.resolve("rendo_clip_interval_ms"));
    m_functions.next = reinterpret_cast<decltype(m_functions.next)>(m_library.resolve("rendo_clip_next"));
    m_functions.read = reinterpret_cast<decltype(m_functions.read)>(m_library.resolve("rendo_clip_read"));
    m_functions.close = reinterpret_cast<decltype(m_functions.close)>(m_library.resolve("rendo_clip_close"));
    // A single missing function makes the whole module unusable, so callers need not test the
    // pointers one by one.
    return m_functions.open && m_functions.intervalMs && m_functions.next && m_functions.read && m_functions.close;
}

} // namespace rendo
