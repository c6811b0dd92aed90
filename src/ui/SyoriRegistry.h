#pragma once

#include "ISyoriKidou.h"
#include "SyoriHooks.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;
struct QMetaObject;

namespace rendo {

// The process registry: window classes registered under process names (looked up without
// regard to case; the first match counts), created by name. A class is registered once; a
// second registration keeps its first name. Static libraries drop unreferenced initialisers, so
// every process class offers a registration function that the program calls at start-up.
void RegisterSyoriClass(const QMetaObject& windowClass, std::function<QWidget*()> create, const QString& name);
template <class T>
void RegisterSyoriClass(const QString& name)
{
    RegisterSyoriClass(
        T::staticMetaObject, [] { return new T(); }, name);
}
// A new instance of the class registered under the name; nullptr when none is.
std::unique_ptr<QWidget> CreateSyoriInstance(const QString& name);

// The lines of a parameter text, split at CR, LF or CR LF; a closing line break adds no empty
// line, and an empty text has none.
QStringList SyoriParameterLines(const QString& parameterText);

// The launcher: starts a process by name with its parameter text (lines at CR, LF or CR LF),
// adding "FormStyle=2" for mode 1 (modal) and "FormStyle=0" otherwise; returns the result of
// Kidou(mode == 1), or -1 for an empty name, while another launch is in progress (the hourglass
// cursor shows), and after the missing-interface message for an unknown name or a class that is
// not an ISyoriKidou. The hourglass shows from the creation until Kidou returns, unless
// the process window sets the normal cursor while it waits for the user (the data selection
// does, and may then start another process). A modal instance is freed when Kidou
// returns; a window left open by a modeless Kidou frees itself when it closes. An exception of
// SetParams or Kidou passes to the caller, the instance freed and the cursor restored.
int SyoriKidouHook(const QString& name, int mode, const QString& parameterText);

} // namespace rendo
