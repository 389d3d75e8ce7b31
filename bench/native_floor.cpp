// native_floor(X, direction): the least a whole call can cost through
// Octave's native interface. It reads what a module must read (direction 1:
// the upper triangle of the square X; direction 2: the first T(n) elements
// of X, n from its row count), allocates the output uninitialised, advises
// huge pages for it (unless told not to, to measure what the advice gives),
// writes every byte once and hands it to Octave without a copy, as the
// native modules do.
#include <octave/oct.h>

#include "floor_reads.h"
#include "gateway/width_named_limits.h"
#include "kernels/huge_pages.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

template <typename Element, typename Real>
octave_value floorCall(const Real& input, bool pack, bool advise) {
    const auto rows = static_cast<std::int32_t>(input.rows());
    const std::int32_t order = pack ? rows : tripack::orderForRowCount(rows);
    const auto length = static_cast<std::size_t>(tripack::packedLength(order));
    if (length > static_cast<std::size_t>(input.numel()) || (pack && input.columns() < input.rows())) {
        error_with_id("native_floor:usage", "expected X to hold what the direction reads.");
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
    floorreads::readWhatTheDirectionReads(bytes, sizeof(Element), order, length, pack);

    const auto outRows = static_cast<octave_idx_type>(pack ? length : static_cast<std::size_t>(order));
    const auto outColumns = static_cast<octave_idx_type>(pack ? 1 : order);
    const auto count = static_cast<std::size_t>(outRows) * static_cast<std::size_t>(outColumns);
    Element* data = std::allocator<Element>().allocate(count);
    if (advise) tripack::adviseHugePages(data, count * sizeof(Element));
    std::memset(data, 0x3F, count * sizeof(Element));
    return octave_value(Real(Array<Element>(data, dim_vector(outRows, outColumns))));
}

}  // namespace

DEFUN_DLD(native_floor, args, ,
          "native_floor(X, direction[, advise]): the host's floor for a native call;\n"
          "advise 0 leaves out the huge-page advice.") {
    if (args.length() < 2 || args.length() > 3 || args(0).issparse() || args(0).iscomplex() ||
        !(args(0).is_single_type() || args(0).is_double_type())) {
        error_with_id("native_floor:usage", "expected a full real single or double X and a direction.");
    }
    const bool pack = args(1).double_value() == 1;
    const bool advise = args.length() < 3 || args(2).double_value() != 0;
    if (args(0).is_single_type()) return floorCall<float>(args(0).float_array_value(), pack, advise);
    return floorCall<double>(args(0).array_value(), pack, advise);
}
