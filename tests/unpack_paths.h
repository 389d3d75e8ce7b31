// Every path of the unpack walk that the build has, each taken on its own
// whatever the output, beside the path unpackPages chooses.
#ifndef TRIPACK_TEST_UNPACK_PATHS_H
#define TRIPACK_TEST_UNPACK_PATHS_H

#include "kernels/unpack_walk.h"

#include <cstddef>
#include <string>
#include <vector>

namespace unpackpaths {

using UnpackPages = void (*)(const void* packed, void* full, std::size_t width, std::size_t order, std::size_t pages,
                             tripack::Layout layout, bool conjugateMirror, const void* diagonalValue, unsigned threads);

struct Path {
    std::string name;
    UnpackPages unpack;
    // SSE2's streamed lines need an output on the elements' grid (of up to
    // 16 bytes); the others take any.
    bool needsElementGrid;

    bool takes(std::size_t width, std::size_t outputOffset) const {
        return !needsElementGrid || outputOffset % (width < 16 ? width : 16) == 0;
    }
};

inline std::vector<Path> everyPath() {
    using namespace tripack::pagewalk;
    std::vector<Path> paths = {
        {"dispatched", tripack::unpackPages, false},
        {"portable", unpackPagesBy<OnePath<PortablePageMoves>>, false},
    };
#if defined(TRIPACK_HAVE_SSE2)
    paths.push_back({"sse2", unpackPagesBy<OnePath<Sse2PageMoves>>, true});
#endif
#if defined(TRIPACK_HAVE_NEON)
    paths.push_back({"neon", unpackPagesBy<OnePath<NeonPageMoves>>, false});
#endif
    return paths;
}

}  // namespace unpackpaths

#endif  // TRIPACK_TEST_UNPACK_PATHS_H
