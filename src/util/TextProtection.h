#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <string>

namespace rendo {

// Protection of short texts (passwords and keys kept in settings and data sets).
//
// P_Check1 has the call shape the callers were written for: a NUL-terminated text, the
// mode "160" (protect) or "161" (unprotect), an output buffer and a work buffer of
// kProtectionBufferSize bytes each, zeroed by the caller. It returns 1 on success, and the
// output then holds a NUL-terminated text; any other result is a failure and the output
// holds nothing. Protected texts are XChaCha20-Poly1305 with a random nonce under the
// installed key, written in URL-safe base64 without padding: printable, at most 255 bytes,
// different on every call, and refused on unprotecting when made under another key or
// changed in any way. Without an installed key every call fails.
inline constexpr std::size_t kProtectionBufferSize = 256;
// The longest text (in bytes) that still gives a protected text of at most 255 bytes.
inline constexpr std::size_t kMaxProtectableLength = 151;

int P_Check1(const char* text, const char* mode, char* output, char* work);

// Reads section "PROTECTION", key "KEY" (64 hex digits) of the ini file and installs the
// key for the whole process. On failure *error (when given) tells why and the key
// installed before stays.
bool LoadProtectionKey(const std::string& iniPath, QString* error);
void SetProtectionKey(const std::array<unsigned char, 32>& key);
void ClearProtectionKey();
bool HasProtectionKey();
// A new random key as 64 lower-case hex digits, for writing the setting.
std::string NewProtectionKeyHex();

// The protected (unprotected) form of a CP932 text through P_Check1; empty when the text
// is empty or only blanks (half-width 0x00-0x20, full-width space), without calling
// P_Check1, and empty when P_Check1 fails. Round trips are byte-exact.
std::string ProtectText(const std::string& text);
std::string UnprotectText(const std::string& text);

} // namespace rendo
