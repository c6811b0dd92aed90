#include "SyoriRegistry.h"

#include "util/MessageService.h"

#include <QApplication>
#include <QCursor>
#include <QRegularExpression>
#include <QStringList>
#include <QWidget>
#include <utility>
#include <vector>

namespace rendo {

namespace {

struct SyoriClass
{
    const QMetaObject* windowClass;
    std::function<QWidget*()> create;
    QString name;
};

std::vector<SyoriClass>& Registry()
{
    static std::vector<SyoriClass> registry;
    return registry;
}

bool LaunchInProgress()
{
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

// The hourglass of one launch: set once, taken away once, also when the process throws.
class Hourglass
{
public:
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { restore(); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;

    void restore()
    {
        if (m_set) {
            m_set = false;
            QApplication::restoreOverrideCursor();
        }
    }

private:
    bool m_set = true;
};

} // namespace

void RegisterSyoriClass(const QMetaObject& windowClass, std::function<QWidget*()> create, const QString& name)
{
    std::vector<SyoriClass>& registry = Registry();
    for (const SyoriClass& entry : registry) {
        if (entry.windowClass == &windowClass) {
            return;
        }
    }
    registry.push_back({&windowClass, std::move(create), name});
}

std::unique_ptr<QWidget> CreateSyoriInstance(const QString& name)
{
    for (const SyoriClass& entry : Registry()) {
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0) {
            return std::unique_ptr<QWidget>(entry.create ? entry.create() : nullptr);
        }
    }
    return nullptr;
}

QStringList SyoriParameterLines(const QString& parameterText)
{
    if (parameterText.isEmpty()) {
        return {};
    }
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = parameterText.split(lineBreak);
    // A closing line break ends the last line; it does not start an empty one.
    if (lines.size() > 1 && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

int SyoriKidouHook(const QString& name, int mode, const QString& parameterText)
{
    if (name.isEmpty() || LaunchInProgress()) {
        return -1;
    }
    Hourglass hourglass;
    std::unique_ptr<QWidget> instance = CreateSyoriInstance(name);
    auto* process = dynamic_cast<ISyoriKidou*>(instance.get());
    if (!process) {
        instance.reset();
        hourglass.restore();
        ShowMessage(MessageKind::Error,
                    QStringLiteral("処理を起動するためのインターフェースが実装されていません。\r"
                                   "ライブラリのロードに失敗した可能性があります。"),
                    mbOK);
        return -1;
    }
    const bool modal = mode == 1;
    QStringList lines = SyoriParameterLines(parameterText);
    lines << QStringLiteral("FormStyle=%1").arg(modal ? 2 : 0);
    process->SetParams(lines);
    // The hourglass stays until the process returns: while it shows, a second launch is
    // refused. A process window that waits for the user sets the normal cursor itself (the
    // data selection does), and may then start another process.
    const int result = process->Kidou(modal);
    if (!modal && instance->isVisible()) {
        // A window left open frees itself when it closes.
        instance->setAttribute(Qt::WA_DeleteOnClose);
        instance.release();
    }
    return result;
}

} // namespace rendo
