#pragma once

class QPlainTextEdit;

namespace rendo {

// Makes a read-only memo read as text of its page rather than as an input box: no frame, no scroll bar,
// no focus and no background of its own.
void ShowAsPageText(QPlainTextEdit& memo);

} // namespace rendo
