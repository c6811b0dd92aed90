#include "WizardFilePage.h"
#include "ui_WizardFilePage.h"

#include "platform/SystemFolders.h"
#include "util/InputService.h"

#include <QFile>
#include <QFileInfo>

namespace rendo {

WizardFilePage::WizardFilePage(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::WizardFilePage>())
{
    m_ui->setupUi(this);
    connect(m_ui->BitBtn4a, &QPushButton::clicked, this, &WizardFilePage::BitBtn4aClick);
}

WizardFilePage::~WizardFilePage() = default;

void WizardFilePage::ShowTarget(const QString& target, const QString& file)
{
    m_ui->Label4a->setText(QStringLiteral("連動先となる『%1』で使用する中間ファイルを指定します。").arg(target));
    m_ui->Edit4a->setText(file);
}

QString WizardFilePage::FileText() const
{
    return m_ui->Edit4a->text();
}

void WizardFilePage::FocusFileBox()
{
    m_ui->Edit4a->setFocus();
}

void WizardFilePage::BitBtn4aClick()
{
    SaveFileRequest request;
    request.title = QStringLiteral("中間ﾌｧｲﾙの指定");
    request.initialFolder = QFile::decodeName(QByteArray::fromStdString(DocumentsFolder()));
    request.filter = QStringLiteral("中間ﾌｧｲﾙ (*.xml)|*.XML|すべてのﾌｧｲﾙ(*.*)|*.*");
    request.defaultExtension = QStringLiteral("xml");
    if (QFileInfo(m_ui->Edit4a->text()).isFile()) {
        request.fileName = m_ui->Edit4a->text();
    }
    if (const std::optional<QString> chosen = AskSaveFileName(request)) {
        m_ui->Edit4a->setText(*chosen);
    }
}

} // namespace rendo
