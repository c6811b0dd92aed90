#include "WorkingPaperModule.h"

#include <QFileInfo>

namespace rendo {

QString WorkingPaperModule::FileFor(const std::string& program)
{
    return QFileInfo(QString::fromLocal8Bit(program.c_str())).absolutePath() + QLatin1Char('/') + kFolder +
           QLatin1Char('/') + kFileName;
}

WorkingPaperModule::WorkingPaperModule(QString path) : m_library(std::move(path))
{
    // Every name resolved now: a module that lacks one fails to load rather than in the middle of a page.
    m_library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
}

WorkingPaperModule::~WorkingPaperModule()
{
    if (m_application) {
        m_end(m_application);
    }
    // QLibrary leaves the module loaded: Qt may hold code of it (the platform's fonts) until the process ends.
}

bool WorkingPaperModule::Start(QString& errorText)
{
    const auto fail = [&] {
        errorText = QStringLiteral("明細表を作成する部品を読み込めません。\r%1").arg(m_library.fileName());
        return false;
    };
    if (!QFileInfo(m_library.fileName()).isFile() || !m_library.load()) {
        return fail();
    }
    const auto version =
        reinterpret_cast<decltype(&rendo_report_api_version)>(m_library.resolve("rendo_report_api_version"));
    const auto start = reinterpret_cast<decltype(&rendo_report_start)>(m_library.resolve("rendo_report_start"));
    m_end = reinterpret_cast<decltype(m_end)>(m_library.resolve("rendo_report_end"));
    m_write = reinterpret_cast<decltype(m_write)>(m_library.resolve("rendo_report_write"));
    if (!version || version() != RENDO_REPORT_API_VERSION || !start || !m_end || !m_write) {
        return fail();
    }
    m_application = start();
    return true;
}

bool WorkingPaperModule::Write(const ScheduleReview& review, const TWorkingPaperHeader& header, const QString& path,
                               QString& errorText, const std::function<void(int done, int total)>& progress,
                               const ExportStopCheck& stop)
{
    return m_write(&review, &header, &path, &errorText, &progress, &stop);
}

} // namespace rendo
