#pragma once

#include <QDialog>
#include <QStringList>
#include <optional>

class QListWidget;
class QPushButton;

namespace rendo {

// The computer-choice dialog: the computers of the network this machine knows by name, one
// chosen with the mouse or the keyboard (Enter or a double click confirms, Esc cancels).
class ComputerChoiceDialog : public QDialog
{
    Q_OBJECT

public:
    // An empty title gives "コンピュータを選択して下さい".
    ComputerChoiceDialog(const QString& title, const QStringList& computers, QWidget* parent = nullptr);

    // The highlighted computer, or nothing.
    std::optional<QString> Chosen() const;

    // Shows the dialog over the known computers; the chosen name, nothing when cancelled.
    static std::optional<QString> Execute(const QString& title, QWidget* owner = nullptr);

private:
    QListWidget* m_list;
    QPushButton* m_ok;
};

} // namespace rendo
