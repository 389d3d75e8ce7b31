// Every walk of the pack kernel that the build has and the processor runs,
// each forced, beside the one packPages chooses.
#ifndef TRIPACK_TEST_PACK_PATHS_H
#define TRIPACK_TEST_PACK_PATHS_H

#include "kernels/pack_walk.h"

#include <string>
#include <vector>

namespace packpaths {

struct Path {
    std::string name;
    tripack::InstructionSet set;
};

// The portable set's walk, which copies each run with ordinary stores, and
// the streamed walk of every set this build has for the processor.
inline std::vector<Path> everyPath() {
    using tripack::InstructionSet;
    const Path sets[] = {
        {"by runs", InstructionSet::portable},
#if defined(TRIPACK_HAVE_SSE2)
        {"sse2", InstructionSet::sse2},
#endif
#if defined(TRIPACK_HAVE_WIDE_X86)
        {"avx2", InstructionSet::avx2},
        {"avx512", InstructionSet::avx512},
#endif
    };
    const InstructionSet widest = tripack::widestInstructionSet();
    std::vector<Path> paths;
    for (const Path& each : sets) {
        if (each.set <= widest) paths.push_back(each);
    }
    return paths;
}

}  // namespace packpaths

#endif  // TRIPACK_TEST_PACK_PATHS_H
