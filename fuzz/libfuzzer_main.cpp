// The libFuzzer entry of one fuzz program: ORBELWICK_FUZZ_ENTRY names the target's function
// (fuzz/fuzz_targets.h), set per program by fuzz/CMakeLists.txt.
#include "fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    return orbelwick::fuzz::ORBELWICK_FUZZ_ENTRY(data, size);
}
