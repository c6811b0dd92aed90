#pragma once

#include "RegistryValue.h"

#include <optional>
#include <string>

namespace rendo {

// The company registry: typed settings of the open data set in ACCREG, pictures and memos in
// ACCREG_BLOB_BINARY. Each operation runs in the company transaction, started here when it is
// not active and then committed (or rolled back on an error) here; inside a caller's
// transaction it joins it. Every error (EFirebirdError, or std::runtime_error for a file that
// cannot be read or written) passes on to the caller: the callers decide what a failed
// setting means.

// The value of the key read as `type` (the type stored with the row does not matter). A
// missing key is created with the type and the default text, and the default is read.
TRegValue GetAccReg(const std::string& group, const std::string& code, const std::string& type,
                    const std::string& defaultText);
// Writes the value as text of the type; an existing row keeps its stored type.
void PutAccReg(const std::string& group, const std::string& code, const std::string& type, const TRegValue& value);
void DeleteAccReg(const std::string& group, const std::string& code);

// FTYPE values (CP932): "画像", "BMP", "JPG" for pictures, "メモ" for a memo.
const std::string& AccBlobTypePicture();
const std::string& AccBlobTypeMemo();

// A picture row gives the path of a copy made in TempFolder ("accreg-yyyymmddhhnnss" with
// ".bmp" or ".jpg"; a copy made the same second gets "-1", "-2" ... so that an earlier copy
// is never overwritten); a memo row its text. Nothing for a missing key or another type.
std::optional<std::string> GetAccRegBlob(const std::string& group, const std::string& key);
// For a picture type the value is the path of the file whose bytes are stored; for a memo
// the text, stored as its lines (each ending CR LF); other types store no bytes.
void PutAccRegBlob(const std::string& group, const std::string& key, const std::string& type, const std::string& value);

} // namespace rendo
