#pragma once

#include "util/AtomicFileWriter.h"

#include <QIODevice>
#include <string>

namespace rendo {

// A write-only device over an opened AtomicFileWriter's scratch file, for writers that take a
// QIODevice (Qt's PDF writer). Bytes are gathered in a buffer of 64 KiB and handed on in large
// writes; the first failed write is kept (failure()) and every later write fails too. flushBuffer()
// hands on what is left before the writer is committed. The writer must outlive the device.
class AtomicWriterDevice : public QIODevice
{
public:
    explicit AtomicWriterDevice(AtomicFileWriter& writer);

    bool isSequential() const override { return true; }
    // Hands on the buffered bytes; false when this or an earlier write failed.
    bool flushBuffer();
    const AtomicFileWriter::Result& failure() const { return m_failure; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    AtomicFileWriter& m_writer;
    std::string m_buffer;
    AtomicFileWriter::Result m_failure;
};

} // namespace rendo
