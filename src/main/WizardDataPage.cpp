#include "WizardDataPage.h"
#include "ui_WizardDataPage.h"

#include "data/AccInfo.h"
#include "ui/RowGridKeys.h"
#include "util/Cp932.h"
#include "util/DateTexts.h"

#include <QHeaderView>
#include <QStandardItemModel>

namespace rendo {
namespace {

constexpr int kKeyColumnWidth = 150;
constexpr int kValueColumnWidth = 261;

} // namespace

WizardDataPage::WizardDataPage(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::WizardDataPage>())
{
    m_ui->setupUi(this);
    connect(m_ui->btnDataSentaku, &QPushButton::clicked, this, &WizardDataPage::ChooseClicked);
    m_dataInfoModel = new QStandardItemModel(0, 2, this);
    m_dataInfoModel->setHorizontalHeaderLabels({QStringLiteral("項目"), QStringLiteral("内容")});
    QTableView* list = m_ui->listDataInfo;
    list->setModel(m_dataInfoModel);
    list->verticalHeader()->hide();
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    RowGridKeys::Install(list);
    list->setColumnWidth(0, kKeyColumnWidth);
    list->setColumnWidth(1, kValueColumnWidth);
    list->horizontalHeader()->setStretchLastSection(true);
    list->setFixedWidth(kKeyColumnWidth + kValueColumnWidth + 2 * list->frameWidth() + 2);
}

WizardDataPage::~WizardDataPage() = default;

void WizardDataPage::ShowDataSet(const TAccInfoRec& info)
{
    ClearDataSet();
    const auto add = [this](const QString& key, const QString& value) {
        m_dataInfoModel->appendRow({new QStandardItem(key), new QStandardItem(value)});
    };
    const QString dataType = FromCp932(info.DataTypeName);
    const QString codeType = FromCp932(info.CodeTypeName);
    add(QStringLiteral("データ区分"), codeType.isEmpty() ? dataType : dataType + QStringLiteral("／") + codeType);
    if (info.DataType == 1 || info.DataType == 3) {
        add(QStringLiteral("会社名"), FromCp932(info.Shougou));
    } else {
        add(QStringLiteral("データ名"), FromCp932(info.Shougou));
    }
    add(QStringLiteral("会計年度"), QStringLiteral("%1期").arg(info.Nendo));
    add(QStringLiteral("会計期間"), PeriodText(info.Kishu, info.Kimatu));
}

void WizardDataPage::ClearDataSet()
{
    m_dataInfoModel->removeRows(0, m_dataInfoModel->rowCount());
}

bool WizardDataPage::HasDataSet() const
{
    return m_dataInfoModel->rowCount() > 0;
}

void WizardDataPage::FocusChooseButton()
{
    m_ui->btnDataSentaku->setFocus();
}

} // namespace rendo
