// Every path of the unpack walk that the build has and the processor runs,
// each taken on its own, beside the path unpackPages chooses.
#ifndef TRIPACK_TEST_UNPACK_PATHS_H
#define TRIPACK_TEST_UNPACK_PATHS_H

#include "kernels/unpack_walk.h"

#include <cstddef>
#include <string>
#include <vector>

namespace unpackpaths {

using UnpackPages = void (*)(const void* packed, void* full, std::size_t width, std::size_t order, std::size_t pages,
                             tripack::Layout layout, bool conjugateMirror, const void* diagonalValue, unsigned threads);

// Every path takes any output: one that streams takes the portable walk
// where the output is off the elements' grid.
struct Path {
    std::string name;
    UnpackPages unpack;
};

// The walk of one instruction set, forced.
template <tripack::InstructionSet set>
void unpackOn(const void* packed, void* full, std::size_t width, std::size_t order, std::size_t pages,
              tripack::Layout layout, bool conjugateMirror, const void* diagonalValue, unsigned threads) {
    tripack::pagewalk::unpackPagesOn(set, packed, full, width, order, pages, layout, conjugateMirror, diagonalValue,
                                     threads);
}

// Every set this build has a walk for and this processor runs, each once:
// the one the module took when it loaded as unpackPages itself, which runs
// exactly that set's walk.
inline std::vector<Path> everyPath() {
    using tripack::InstructionSet;
    struct Set {
        InstructionSet set;
        const char* name;
        UnpackPages unpack;
    };
    const Set sets[] = {
        {InstructionSet::portable, "portable", unpackOn<InstructionSet::portable>},
#if defined(TRIPACK_HAVE_SSE2)
        {InstructionSet::sse2, "sse2", unpackOn<InstructionSet::sse2>},
#endif
#if defined(TRIPACK_HAVE_WIDE_X86)
        {InstructionSet::avx2, "avx2", unpackOn<InstructionSet::avx2>},
        {InstructionSet::avx512, "avx512", unpackOn<InstructionSet::avx512>},
#endif
#if defined(TRIPACK_HAVE_NEON)
        {InstructionSet::neon, "neon", unpackOn<InstructionSet::neon>},
#endif
    };
    const InstructionSet widest = tripack::widestInstructionSet();
    std::vector<Path> paths;
    for (const Set& each : sets) {
        if (each.set == tripack::loadedInstructionSet) {
            paths.push_back({std::string("dispatched (") + each.name + ")", tripack::unpackPages});
        } else if (each.set <= widest) {
            paths.push_back({each.name, each.unpack});
        }
    }
    return paths;
}

}  // namespace unpackpaths

#endif  // TRIPACK_TEST_UNPACK_PATHS_H
