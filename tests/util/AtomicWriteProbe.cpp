// Replaces one file through AtomicFileWriter and prints the outcome as "STEP ERRNO" (the step's
// number), for the fault tests that run it under the failing-call shim.
#include "util/AtomicFileWriter.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: atomic-write-probe TARGET CONTENTS\n");
        return 2;
    }
    rendo::AtomicFileWriter writer(argv[1], rendo::FileModeRule::keepOrCreate());
    rendo::AtomicFileWriter::Result result = writer.open();
    if (result.ok()) {
        result = writer.write(argv[2]);
    }
    if (result.ok()) {
        result = writer.commit();
    }
    std::printf("%d %d\n", static_cast<int>(result.step), result.error);
    return 0;
}
