// The unpack kernel's entry points, with every walk they dispatch to.
#include "kernels/unpack_walk.h"

namespace tripack {
namespace pagewalk {

// Nothing here checks `set` against the processor, so the caller must pass one it can run; a set
// the build lacks gets the portable walk.
void unpackPagesOn(InstructionSet set, const void* packed, void* full, std::size_t width, std::size_t order,
                   std::size_t pages, Layout layout, bool conjugateMirror, const void* diagonalValue,
                   unsigned threads) {
    unpackPagesWith(SetPath{set}, packed, full, width, order, pages, layout, conjugateMirror, diagonalValue, threads);
}

}  // namespace pagewalk

// With zero `order` or `pages` nothing is written; a width other than 1, 2, 4, 8 or 16 is copied
// element by element on the calling thread, ignoring `threads`.
void unpackPages(const void* packed, void* full, std::size_t width, std::size_t order, std::size_t pages, Layout layout,
                 bool conjugateMirror, const void* diagonalValue, unsigned threads) {
    pagewalk::unpackPagesOn(loadedInstructionSet, packed, full, width, order, pages, layout, conjugateMirror,
                            diagonalValue, threads);
}

}  // namespace tripack
