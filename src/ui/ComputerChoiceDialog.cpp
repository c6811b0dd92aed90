/*
 * Lets the operator pick one computer name from a modal list. Execute gathers the names, converts
 * them from CP932, runs the dialog on the stack and asks Chosen for the answer only after an
 * accepted close. The constructor does no lookup of its own and shows just the names it is given.
 * The list's current row carries the choice, so OK and a double click merely accept.
 */
#include "ComputerChoiceDialog.h"

#include "DialogFont.h"
#include "platform/SystemInfo.h"
#include "util/Cp932.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace rendo {

ComputerChoiceDialog::ComputerChoiceDialog(const QString& title, const QStringList& computers, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_list(new QListWidget(this)),
      m_ok(new QPushButton(QStringLiteral("OK"), this))
{
    setObjectName(QStringLiteral("ComputerChoiceDialog"));
    setWindowTitle(QStringLiteral("コンピュータの参照"));
    setFont(DialogFont());
    auto* caption = new QLabel(title.isEmpty() ? QStringLiteral("コンピュータを選択して下さい") : title, this);
    caption->setObjectName(QStringLiteral("lblTitle"));
    caption->setWordWrap(true);
    caption->setBuddy(m_list);
    m_list->setObjectName(QStringLiteral("lstComputers"));
    m_list->setAccessibleName(QStringLiteral("コンピュータの一覧"));
    m_list->setAccessibleDescription(QStringLiteral("上下の矢印キーでコンピュータを選び、[OK]を押します。"));
    m_list->addItems(computers);
    // A current row from the start gives Chosen an answer even when the operator presses Enter at
    // once.
    if (m_list->count() > 0) {
        m_list->setCurrentRow(0);
    }
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    // With no names there is no current item, so neither Enter nor a click can confirm an empty
    // choice.
    m_ok->setEnabled(m_list->count() > 0);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    m_ok->setAccessibleName(QStringLiteral("OK"));
    m_ok->setAccessibleDescription(QStringLiteral("選んだコンピュータに決めます。"));
    cancel->setAccessibleName(QStringLiteral("キャンセル"));
    cancel->setAccessibleDescription(QStringLiteral("一覧から選ばずに閉じます。コンピュータ名は入力できます。"));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(360, 300);
    m_list->setFocus();
}

std::optional<QString> ComputerChoiceDialog::Chosen() const
{
    // The current item counts, not the selection; it is null for an empty list.
    const QListWidgetItem* item = m_list->currentItem();
    if (!item) {
        return std::nullopt;
    }
    return item->text();
}

std::optional<QString> ComputerChoiceDialog::Execute(const QString& title, QWidget* owner)
{
    QStringList computers;
    for (const std::string& name : NetworkComputerNames()) {
        computers << FromCp932(name);
    }
    ComputerChoiceDialog dialog(title, computers, owner);
    // Cancel, Esc and the close box all end here, so a highlighted row is not mistaken for an
    // answer.
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Chosen();
}

} // namespace rendo
