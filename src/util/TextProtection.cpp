/*
 * Encrypts short texts to URL-safe base64 and back, using XChaCha20-Poly1305 from libsodium.
 * ProtectText and UnprotectText go through callProtection to P_Check1, which copies the key from a
 * shared store and runs protect or unprotect depending on the mode string. A key must be installed
 * first through LoadProtectionKey or SetProtectionKey; until then P_Check1 returns 0 and the two
 * wrappers return an empty string. The store serves the whole process under one mutex.
 */
#include "util/TextProtection.h"

#include "util/IniFile.h"

#include <cstring>
#include <mutex>
#include <sodium.h>

namespace rendo {

namespace {

constexpr int kBase64Variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
constexpr std::size_t kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kTagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;
static_assert(crypto_aead_xchacha20poly1305_ietf_KEYBYTES == 32);
// Nonce, ciphertext and tag of the longest text fit the work buffer, and their base64 form
// with its NUL fits the output buffer, while one byte more would not.
static_assert(kNonceSize + kMaxProtectableLength + kTagSize <= kProtectionBufferSize);
static_assert(sodium_base64_ENCODED_LEN(kNonceSize + kMaxProtectableLength + kTagSize, kBase64Variant) <=
              kProtectionBufferSize);
static_assert(sodium_base64_ENCODED_LEN(kNonceSize + kMaxProtectableLength + 1 + kTagSize, kBase64Variant) >
              kProtectionBufferSize);

// Binds every protected text to this use, so a ciphertext made for something else with
// the same key is refused.
constexpr char kAssociatedData[] = "rendo text protection: P_Check1 160/161, version 1";

// The mutex guards both fields; key counts only while installed is true.
struct KeyStore
{
    std::mutex mutex;
    std::array<unsigned char, 32> key{};
    bool installed = false;
};

KeyStore& keyStore()
{
    static KeyStore store;
    return store;
}

// Hands out a copy so that the lock is not held during encryption and a key change cannot disturb
// a running call. The caller has to wipe the copy.
bool copyKey(std::array<unsigned char, 32>& out)
{
    KeyStore& store = keyStore();
    std::lock_guard lock(store.mutex);
    if (!store.installed) {
        return false;
    }
    out = store.key;
    return true;
}

int protect(const char* text, char* output, unsigned char* work, const unsigned char* key)
{
    // Looking one byte past the maximum is enough to recognise a text that is too long without
    // reading further.
    const std::size_t length = ::strnlen(text, kMaxProtectableLength + 1);
    if (length > kMaxProtectableLength) {
        return 0;
    }
    // The work buffer holds the nonce first, then the ciphertext with its tag; unprotect expects
    // the same layout.
    unsigned char* nonce = work;
    unsigned char* cipher = work + kNonceSize;
    // A fresh nonce for each call is essential, since the key stays the same. It also makes equal
    // texts give different results.
    randombytes_buf(nonce, kNonceSize);
    unsigned long long cipherLength = 0;
    if (crypto_aead_xchacha20poly1305_ietf_encrypt(cipher, &cipherLength, reinterpret_cast<const unsigned char*>(text),
                                                   length, reinterpret_cast<const unsigned char*>(kAssociatedData),
                                                   sizeof kAssociatedData - 1, nullptr, nonce, key) != 0) {
        return 0;
    }
    sodium_bin2base64(output, kProtectionBufferSize, work, kNonceSize + cipherLength, kBase64Variant);
    return 1;
}

int unprotect(const char* text, char* output, unsigned char* work, const unsigned char* key)
{
    const std::size_t length = ::strnlen(text, kProtectionBufferSize);
    // No NUL was found within the buffer size, so this cannot be a result of protect.
    if (length >= kProtectionBufferSize) {
        return 0;
    }
    std::size_t binaryLength = 0;
    const char* end = nullptr;
    // No characters are ignored, and decoding stops at the first invalid one without failing, so
    // end must be compared with the end of the text. Anything shorter than nonce plus tag cannot
    // hold a message.
    if (sodium_base642bin(work, kProtectionBufferSize, text, length, nullptr, &binaryLength, &end, kBase64Variant) !=
            0 ||
        end != text + length || binaryLength < kNonceSize + kTagSize) {
        return 0;
    }
    unsigned char* plain = reinterpret_cast<unsigned char*>(output);
    unsigned long long plainLength = 0;
    // Fails if the key, the associated data or any byte of the nonce, ciphertext or tag differs
    // from what was used to encrypt.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            plain, &plainLength, nullptr, work + kNonceSize, binaryLength - kNonceSize,
            reinterpret_cast<const unsigned char*>(kAssociatedData), sizeof kAssociatedData - 1, work, key) != 0) {
        return 0;
    }
    // Protect never takes a NUL into the text; the result must be a C string again.
    if (plainLength >= kProtectionBufferSize || std::memchr(plain, 0, plainLength) != nullptr) {
        return 0;
    }
    output[plainLength] = '\0';
    return 1;
}

// Only half-width blanks (0x00-0x20) and full-width spaces (0x81 0x40). Walking from the
// first byte over blanks only keeps the walk on character boundaries.
bool isBlankText(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b <= 0x20) {
            ++i;
        } else if (b == 0x81 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x40) {
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

// An empty result stands for blank input as well as for a failed call.
std::string callProtection(const std::string& text, const char* mode)
{
    if (isBlankText(text)) {
        return {};
    }
    // P_Check1 sees the text up to its first NUL; a text that goes on after one cannot be
    // passed whole, and protecting only its start would lose data silently.
    const std::size_t nul = text.find('\0');
    // NULs at the very end are accepted: "abc" followed by two NULs is handled as "abc".
    if (nul != std::string::npos && text.find_first_not_of('\0', nul) != std::string::npos) {
        return {};
    }
    char output[kProtectionBufferSize];
    char work[kProtectionBufferSize];
    std::memset(output, 0, sizeof output);
    std::memset(work, 0, sizeof work);
    std::string result;
    if (P_Check1(text.c_str(), mode, output, work) == 1) {
        result = output;
    }
    // sodium_memzero is used because a plain memset before the buffers go out of scope may be
    // optimised away.
    sodium_memzero(output, sizeof output);
    sodium_memzero(work, sizeof work);
    return result;
}

} // namespace

// Returns 1 on success and 0 otherwise. output and work must each hold kProtectionBufferSize
// bytes, because they are wiped at that size whatever the text length. The early returns for bad
// arguments, an unknown mode or a missing key leave both untouched.
int P_Check1(const char* text, const char* mode, char* output, char* work)
{
    // sodium_init may be called repeatedly; only a negative result is a failure.
    if (text == nullptr || mode == nullptr || output == nullptr || work == nullptr || sodium_init() < 0) {
        return 0;
    }
    const bool protecting = std::strcmp(mode, "160") == 0;
    if (!protecting && std::strcmp(mode, "161") != 0) {
        return 0;
    }
    std::array<unsigned char, 32> key{};
    if (!copyKey(key)) {
        return 0;
    }
    auto* scratch = reinterpret_cast<unsigned char*>(work);
    const int result =
        protecting ? protect(text, output, scratch, key.data()) : unprotect(text, output, scratch, key.data());
    sodium_memzero(key.data(), key.size());
    sodium_memzero(work, kProtectionBufferSize);
    // unprotect can have written plain text before it refuses the result, so a failed call clears
    // the output.
    if (result != 1) {
        sodium_memzero(output, kProtectionBufferSize);
    }
    return result;
}

// Installs the key only after every check has passed; on failure a key installed earlier stays in
// use.
bool LoadProtectionKey(const std::string& iniPath, QString* error)
{
    auto fail = [error](const QString& message) {
        if (error) {
            *error = message;
        }
        return false;
    };
    const QString fileName = QString::fromLocal8Bit(iniPath.data(), static_cast<qsizetype>(iniPath.size()));
    IniFile ini(iniPath);
    if (!ini.fileExists()) {
        return fail(QStringLiteral("保護キーの設定ファイル「%1」が見つかりません。").arg(fileName));
    }
    std::string hex = ini.readString("PROTECTION", "KEY", "");
    // Checked before the empty test so that a read error is not reported as a missing KEY.
    if (!ini.errorString().isEmpty()) {
        sodium_memzero(hex.data(), hex.size());
        return fail(ini.errorString());
    }
    if (hex.empty()) {
        return fail(QStringLiteral("設定ファイル「%1」の [PROTECTION] に KEY がありません。").arg(fileName));
    }
    std::array<unsigned char, 32> key{};
    std::size_t keyLength = 0;
    const char* end = nullptr;
    // sodium_hex2bin stops at the first character that is not a hex digit and still returns 0 when
    // end is given. With such a character at index 10 it yields 5 bytes, which the length and end
    // checks reject.
    const bool valid = hex.size() == 64 && sodium_init() >= 0 &&
                       sodium_hex2bin(key.data(), key.size(), hex.data(), hex.size(), nullptr, &keyLength, &end) == 0 &&
                       keyLength == key.size() && end == hex.data() + hex.size();
    // Wiped before the outcome is examined, so both paths are covered.
    sodium_memzero(hex.data(), hex.size());
    if (!valid) {
        sodium_memzero(key.data(), key.size());
        return fail(QStringLiteral("設定ファイル「%1」の [PROTECTION] の KEY は64桁の16進数でなければなりません。")
                        .arg(fileName));
    }
    SetProtectionKey(key);
    sodium_memzero(key.data(), key.size());
    return true;
}

// Replaces any earlier key; texts protected with that one can no longer be read until it is
// installed again.
void SetProtectionKey(const std::array<unsigned char, 32>& key)
{
    KeyStore& store = keyStore();
    std::lock_guard lock(store.mutex);
    store.key = key;
    store.installed = true;
}

// A call that has already copied the key still finishes with its copy.
void ClearProtectionKey()
{
    KeyStore& store = keyStore();
    std::lock_guard lock(store.mutex);
    sodium_memzero(store.key.data(), store.key.size());
    store.installed = false;
}

// The answer may be out of date as soon as the lock is released.
bool HasProtectionKey()
{
    KeyStore& store = keyStore();
    std::lock_guard lock(store.mutex);
    return store.installed;
}

// Makes 32 random bytes into the 64 hex digits that LoadProtectionKey expects under KEY. The key
// is only returned, not installed or written anywhere. Empty if libsodium cannot start.
std::string NewProtectionKeyHex()
{
    if (sodium_init() < 0) {
        return {};
    }
    std::array<unsigned char, 32> key{};
    randombytes_buf(key.data(), key.size());
    char hex[65];
    sodium_bin2hex(hex, sizeof hex, key.data(), key.size());
    // Takes 64 characters and leaves out the NUL that fills the 65th.
    std::string result(hex, 64);
    sodium_memzero(key.data(), key.size());
    sodium_memzero(hex, sizeof hex);
    return result;
}

std::string ProtectText(const std::string& text)
{
    return callProtection(text, "160");
}

std::string UnprotectText(const std::string& text)
{
    return callProtection(text, "161");
}

} // namespace rendo
