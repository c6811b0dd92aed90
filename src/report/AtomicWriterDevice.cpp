/*
 * Collects the bytes a QIODevice user writes and passes them to the AtomicFileWriter in blocks;
 * the owner flushes the rest and commits.
 */
#include "AtomicWriterDevice.h"

namespace rendo {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

} // namespace

AtomicWriterDevice::AtomicWriterDevice(AtomicFileWriter& writer) : m_writer(writer)
{
    m_buffer.reserve(kBufferSize);
}

bool AtomicWriterDevice::flushBuffer()
{
    // Clearing after a failure is harmless: the kept result stops later writes, so nothing follows
    // the gap.
    if (m_failure.ok() && !m_buffer.empty()) {
        m_failure = m_writer.write(m_buffer);
        m_buffer.clear();
    }
    return m_failure.ok();
}

qint64 AtomicWriterDevice::readData(char*, qint64)
{
    return -1;
}

qint64 AtomicWriterDevice::writeData(const char* data, qint64 size)
{
    if (!m_failure.ok()) {
        return -1;
    }
    m_buffer.append(data, static_cast<std::size_t>(size));
    if (m_buffer.size() >= kBufferSize && !flushBuffer()) {
        return -1;
    }
    return size;
}

} // namespace rendo
