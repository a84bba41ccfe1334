// Fuzz target: a qv::File opened for reading in the binary format over a file
// made of the input, driven by a program of reads (see file_reads.h).
#include "file_reads.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::quietLog();
    fuzz::Scratch::enter(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    fuzz::runFileReads(data, size, qv::File::Format::Binary);
    fuzz::Scratch::get().clear();
    return 0;
}
