// Replaces one file as the programs do and prints "ok" or "failed", for the fault tests that run
// it under the failing-call shim: "ini TARGET" writes one key of a settings file, "copy SOURCE
// TARGET" copies a file over another through the protected copy.
#include "platform/ProtectedFileOps.h"
#include "util/IniFile.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    bool ok = false;
    if (argc == 3 && std::strcmp(argv[1], "ini") == 0) {
        rendo::IniFile ini(argv[2]);
        ok = ini.writeString("Section", "Key", "new");
    } else if (argc == 4 && std::strcmp(argv[1], "copy") == 0) {
        ok = rendo::ProtectedCopy(argv[2], argv[3]);
    } else {
        std::fprintf(stderr, "usage: file-replace-probe ini TARGET | copy SOURCE TARGET\n");
        return 2;
    }
    std::printf("%s\n", ok ? "ok" : "failed");
    return 0;
}
