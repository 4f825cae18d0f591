// The libFuzzer entry of one target, named by VANTREL_FUZZ_TARGET (see
// fuzzchecks.h for what each does): a check that names a problem stops the
// fuzzer with it, so the input is kept as a finding.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzzchecks.h"

namespace
{

const vantrelfuzz::Target &target()
{
    static const vantrelfuzz::Target &found = []() -> const vantrelfuzz::Target & {
        for (const vantrelfuzz::Target &t : vantrelfuzz::Targets) {
            if (t.name == VANTREL_FUZZ_TARGET)
                return t;
        }
        std::fprintf(stderr, "no fuzz target %s\n", VANTREL_FUZZ_TARGET);
        std::abort();
    }();
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string problem = target().check(vantrelfuzz::Input(data, size));
    if (!problem.empty()) {
        std::fprintf(stderr, "%s_fuzzer: %s\n", VANTREL_FUZZ_TARGET, problem.c_str());
        std::fflush(stderr);
        std::abort();
    }
    return 0;
}
