#include "THojinZeiGenkaDataExport.h"

#include "THojinZeiGenka19DataMake.h"
#include "export/EDataExportError.h"

#include <memory>

namespace rendo {

void THojinZeiGenkaDataExport::WriteData(TXmlSaveDoc& document)
{
    int status = THojinZeiGenka19DataMake::kStatusFailed;
    {
        const auto builder = std::make_unique<THojinZeiGenka19DataMake>();
        builder->SetStopCheck(StopCheck());
        std::size_t total = 0;
        if (const ExportRowProgress& progress = RowProgress()) {
            builder->SetRowTotal([&total, &progress](std::size_t rows) {
                total = rows;
                progress(0, total);
            });
            builder->SetProgress([&total, &progress](std::size_t done) { progress(done, total); });
        }
        status = builder->MakeData(document);
    }
    switch (status) {
    case THojinZeiGenka19DataMake::kStatusNoAsset:
        throw EDataExportError(QStringLiteral("対象の減価償却資産が登録されていません。"), EDataExportError::kNoAsset);
    case THojinZeiGenka19DataMake::kStatusFailed:
        throw EDataExportError(QStringLiteral("減価償却資産の取得に失敗しました。"),
                               EDataExportError::kAssetsUnreadable);
    default:
        break;
    }
}

} // namespace rendo
