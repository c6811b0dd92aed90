#pragma once

#include "export/TComDataExport.h"

namespace rendo {

// The export descriptor of this program: its DATA part is the depreciation schedules of the
// open data set.
class THojinZeiGenkaDataExport : public TComDataExport
{
public:
    using TComDataExport::TComDataExport;

    // Runs the schedule builder on the document. No depreciable asset raises EDataExportError
    // code 16 (a notice), a failed read code 7; in both cases the file is not to be saved.
    // The descriptor's stop check is asked between rows (ExportStopped); its row progress is
    // told the count of the rows before the first and how far the reading is.
    void WriteData(TXmlSaveDoc& document) override;
};

} // namespace rendo
