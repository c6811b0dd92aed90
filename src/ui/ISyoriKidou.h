#pragma once

#include <QStringList>

namespace rendo {

// The interface of a framework process: a window class registered under a process name and
// started by name (SyoriKidouHook), its parameters handed over as lines "key=value".
class ISyoriKidou
{
public:
    virtual ~ISyoriKidou() = default;
    // Shows the window. Modal: waits until it closes and returns its modal result (1 = OK);
    // not modal: shows it and returns 1.
    virtual int Kidou(bool modal) = 0;
    // The parameter lines, handed over before Kidou. "FormStyle" says how the window shows:
    // 0 or absent child of the main window, 1 main frame, 2 ordinary window, else stays on top.
    virtual void SetParams(const QStringList& lines) = 0;
};

} // namespace rendo
