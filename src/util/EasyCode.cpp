#include "util/EasyCode.h"

#include "util/IniFile.h"

#include <array>

namespace rendo {

namespace {

constexpr int kAlphabetSize = 62;

// The sum of key byte codes, taken as unsigned bytes, kept modulo the alphabet size.
class KeyStream
{
public:
    explicit KeyStream(const std::string& key) : m_key(key) {}

    int next()
    {
        if (m_index == m_key.size()) {
            m_index = 0;
        }
        m_sum = (m_sum + static_cast<unsigned char>(m_key[m_index])) % kAlphabetSize;
        ++m_index;
        return m_sum;
    }

private:
    const std::string& m_key;
    std::size_t m_index = 0;
    int m_sum = 0;
};

int indexIn(const std::string& alphabet, char c)
{
    const std::size_t pos = alphabet.find(c);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

} // namespace

bool IsValidEasyCodeAlphabet(const std::string& alphabet)
{
    if (alphabet.size() != kAlphabetSize) {
        return false;
    }
    std::array<bool, 256> seen{};
    for (const char c : alphabet) {
        const auto b = static_cast<unsigned char>(c);
        const bool allowed = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9');
        if (!allowed || seen[b]) {
            return false;
        }
        seen[b] = true;
    }
    return true;
}

bool EasyDecode(TEasyCodeRec& rec, const std::string& alphabet)
{
    std::string plain;
    if (!rec.Key.empty() && IsValidEasyCodeAlphabet(alphabet)) {
        KeyStream sums(rec.Key);
        for (std::size_t i = 0; i < rec.Scrambled.size(); ++i) {
            if (rec.MaxLength >= 0 && i == static_cast<std::size_t>(rec.MaxLength)) {
                break;
            }
            const int sum = sums.next();
            const int k = indexIn(alphabet, rec.Scrambled[i]);
            if (k < 0) {
                break;
            }
            plain += alphabet[static_cast<std::size_t>((k - sum + kAlphabetSize) % kAlphabetSize)];
        }
    }
    rec.Plain = std::move(plain);
    return true;
}

bool EasyEncode(TEasyCodeRec& rec, const std::string& alphabet)
{
    if (rec.Key.empty() || !IsValidEasyCodeAlphabet(alphabet)) {
        return false;
    }
    if (rec.MaxLength >= 0 && rec.Plain.size() > static_cast<std::size_t>(rec.MaxLength)) {
        return false;
    }
    std::string scrambled;
    KeyStream sums(rec.Key);
    for (const char c : rec.Plain) {
        const int sum = sums.next();
        const int k = indexIn(alphabet, c);
        if (k < 0) {
            return false;
        }
        scrambled += alphabet[static_cast<std::size_t>((k + sum) % kAlphabetSize)];
    }
    rec.Scrambled = std::move(scrambled);
    return true;
}

bool LoadEasyCodeSettings(const std::string& iniPath, EasyCodeSettings& out, QString* error)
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
        return fail(QStringLiteral("パスワード復号の設定ファイル「%1」が見つかりません。").arg(fileName));
    }
    EasyCodeSettings settings;
    const bool haveAlphabet = ini.valueExists("EASYCODE", "ALPHABET");
    settings.alphabet = ini.readString("EASYCODE", "ALPHABET", "");
    const bool haveKey = ini.valueExists("EASYCODE", "KEY");
    settings.key = ini.readString("EASYCODE", "KEY", "");
    if (!ini.errorString().isEmpty()) {
        return fail(ini.errorString());
    }
    if (!haveAlphabet) {
        return fail(QStringLiteral("設定ファイル「%1」の [EASYCODE] に ALPHABET がありません。").arg(fileName));
    }
    if (!IsValidEasyCodeAlphabet(settings.alphabet)) {
        return fail(QStringLiteral("設定ファイル「%1」の [EASYCODE] の ALPHABET は、英大文字26字・数字10字・"
                                   "英小文字26字を1字ずつ並べた62字でなければなりません。")
                        .arg(fileName));
    }
    if (!haveKey || settings.key.empty()) {
        return fail(QStringLiteral("設定ファイル「%1」の [EASYCODE] に KEY がありません。").arg(fileName));
    }
    out = std::move(settings);
    return true;
}

} // namespace rendo
