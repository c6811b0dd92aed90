#pragma once

#include <QString>
#include <string>

namespace rendo {

// The scramble of a data set's stored password: a running sum of the key's byte codes
// shifts each character within an alphabet of the 62 ASCII letters and digits. The
// alphabet's order and the key are settings (EasyCodeSettings), the same wherever a
// password is scrambled and unscrambled.
struct TEasyCodeRec
{
    int TargetLength = 0; // kept for the record's shape; the scramble does not use it
    int MaxLength = 0;    // decoding stops after this many characters (negative: no limit)
    std::string Key;
    std::string Plain;
    std::string Scrambled;
};

// Scrambled -> Plain. Stops at MaxLength characters (so 0 gives an empty text) or at the
// first character outside the alphabet. With an empty key, or an alphabet that is not
// exactly the 62 characters, nothing can be decoded and Plain becomes empty. Always true.
bool EasyDecode(TEasyCodeRec& rec, const std::string& alphabet);

// Plain -> Scrambled, so that EasyDecode gives Plain back. False, with Scrambled left as
// it was, when Plain holds a character outside the alphabet, the key is empty, the
// alphabet is not valid, or Plain is longer than a MaxLength that is not negative.
bool EasyEncode(TEasyCodeRec& rec, const std::string& alphabet);

// Exactly the 26 capital letters, the 10 digits and the 26 small letters of ASCII, each once.
bool IsValidEasyCodeAlphabet(const std::string& alphabet);

struct EasyCodeSettings
{
    std::string alphabet;
    std::string key;
};

// Reads section "EASYCODE", keys "ALPHABET" and "KEY" of the ini file. False, with *error
// (when given) saying why and out unchanged, when the file or a value is missing, the
// alphabet is not valid or the key is empty.
bool LoadEasyCodeSettings(const std::string& iniPath, EasyCodeSettings& out, QString* error);

} // namespace rendo
