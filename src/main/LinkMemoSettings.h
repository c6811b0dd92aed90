#pragma once

namespace rendo {

// The statement-of-changes settings of the corporate link kinds, kept as a memo in the open data
// set's registry and handed to the export as the file "MbRendo.ini" of the temporary folder.

// On choosing a data set: settings left by an older program in the company record
// (SISETUMST.XSTR7) move into the registry memo, and the memo is written to the file.
// Errors are reported; false then.
bool MoveStatementSettingsToFile();
// After the export: the file, when there is one, goes back into the registry memo. A database
// error passes to the caller.
void StoreStatementSettingsFromFile();

} // namespace rendo
