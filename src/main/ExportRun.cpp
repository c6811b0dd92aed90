#include "ExportRun.h"

#include "export/EDataExportError.h"
#include "export/TComDataExport.h"
#include "export/TXmlSaveDoc.h"

#include <exception>

namespace rendo {

TExportRunOutcome RunExportToFile(TComDataExport& descriptor, const std::string& file)
{
    try {
        TXmlSaveDoc document("1.0", "Shift_JIS");
        descriptor.SetSystemNode(document);
        descriptor.SetBasicNode(document);
        descriptor.WriteData(document);
        document.SaveToFile(file);
    } catch (const EDataExportError& error) {
        const QString text = error.message() + QChar('\r') + error.detail() + QChar('\r');
        return {error.code() == EDataExportError::kNoAsset ? TExportRunOutcome::Notice : TExportRunOutcome::Error,
                text};
    } catch (const std::exception& error) {
        return {TExportRunOutcome::Unexpected, QString::fromUtf8(error.what())};
    }
    return {TExportRunOutcome::Written, QString()};
}

} // namespace rendo
