// Replaces one file through AtomicFileWriter and prints the outcome as "STEP ERRNO" (the step's
// number), for the fault tests that run it under the failing-call shim. With MEGABYTES, that
// many megabytes follow the contents, written a megabyte at a time as the export writes.
#include "util/AtomicFileWriter.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: atomic-write-probe TARGET CONTENTS [MEGABYTES]\n");
        return 2;
    }
    rendo::AtomicFileWriter writer(argv[1], rendo::FileModeRule::keepOrCreate());
    rendo::AtomicFileWriter::Result result = writer.open();
    if (result.ok()) {
        result = writer.write(argv[2]);
    }
    const std::string megabyte(1 << 20, 'x');
    for (long i = argc == 4 ? std::atol(argv[3]) : 0; i > 0 && result.ok(); --i) {
        result = writer.write(megabyte);
    }
    if (result.ok()) {
        result = writer.commit();
    }
    std::printf("%d %d\n", static_cast<int>(result.step), result.error);
    return 0;
}
