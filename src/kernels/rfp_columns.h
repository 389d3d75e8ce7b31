// Which packed elements each RFP column holds (rfp_layout.h), walked a
// column or a group of columns at a time.
#ifndef TRIPACK_RFP_COLUMNS_H
#define TRIPACK_RFP_COLUMNS_H

#include "kernels/packed_layout.h"
#include "kernels/rfp_layout.h"
#include "kernels/tunables.h"

#include <algorithm>
#include <cstddef>

namespace tripack {

// Which RFP, of which packed matrix.
struct RfpConversion {
    std::size_t order;        // of the RFP matrix
    std::size_t packedOrder;  // of the packed one, at least `order`
    Triangle triangle;        // of both
    bool transposed;          // TRANSR 'T' or 'C' rather than 'N'
    bool realDiagonal;        // the diagonal's imaginary parts written +0
    // Complex elements mirror as conjugates (Hermitian, TRANSR 'C'), else as
    // they are (complex symmetric, TRANSR 'T').
    bool conjugates = true;
};

namespace kernels {

// RFP columns converted together, and rows of their mirrored runs moved
// through a tile at a time (tunables.h).
inline constexpr std::size_t rfpColumnGroup = rfpGroupColumns;
inline constexpr std::size_t rfpTileRows = rfpMirrorTileRows;
inline constexpr std::size_t rfpPrefetchRows = rfpMirrorPrefetchRows;

inline std::size_t packedPosition(std::size_t row, std::size_t column, const RfpConversion& conversion) {
    return storedPosition(row, column, conversion.packedOrder, Layout{conversion.triangle, true});
}

// The offset of normal-form element (i, j) in the RFP array.
inline std::size_t rfpOffset(std::size_t i, std::size_t j, const RfpShape& shape, bool transposed) {
    return transposed ? j + i * shape.columns : i + j * shape.rows;
}

// Visits every element of RFP columns [begin, end) of the normal form as
// visit(rfpOffset, packedPosition, mirrored, diagonal), where rfpOffset is
// that of the form converted: the stored run of a column at once, the
// mirrored runs of a group of columns row by row. The transposed forms
// take this walk, element by element; the normal form the faster ones
// below.
template <typename Visit>
void visitRfpColumns(const RfpConversion& conversion, std::size_t begin, std::size_t end, const Visit& visit) {
    const RfpShape shape = rfpShape(conversion.order);
    const bool upperStored = conversion.triangle == Triangle::upper;
    RfpRun mirrors[rfpColumnGroup];
    for (std::size_t group = begin; group < end; group += rfpColumnGroup) {
        const std::size_t count = std::min(end - group, rfpColumnGroup);
        std::size_t firstRow = conversion.order;
        std::size_t lastRow = 0;
        for (std::size_t g = 0; g < count; ++g) {
            const std::size_t j = group + g;
            const RfpColumnRuns runs = rfpColumnRuns(conversion.order, conversion.triangle, j);
            for (const RfpRun& run : runs.run) {
                if (run.upper != upperStored) {
                    mirrors[g] = run;
                    if (run.length == 0) continue;
                    firstRow = std::min(firstRow, run.rowBegin);
                    lastRow = std::max(lastRow, run.rowBegin + run.length);
                    continue;
                }
                const std::size_t start = packedPosition(run.rowBegin, run.column, conversion);
                for (std::size_t t = 0; t < run.length; ++t) {
                    visit(rfpOffset(run.rfpRow + t, j, shape, conversion.transposed), start + t, false,
                          run.rowBegin + t == run.column);
                }
            }
        }
        for (std::size_t row = firstRow; row < lastRow; ++row) {
            for (std::size_t g = 0; g < count; ++g) {
                const RfpRun& run = mirrors[g];
                if (row < run.rowBegin || row >= run.rowBegin + run.length) continue;
                // A(row, column) mirrors the stored A(column, row).
                visit(rfpOffset(run.rfpRow + (row - run.rowBegin), group + g, shape, conversion.transposed),
                      packedPosition(run.column, row, conversion), true, row == run.column);
            }
        }
    }
}

// The runs of a group of normal-form columns: each column's stored run, a
// contiguous copy, and its mirrored run, read (or written) row by row.
struct GroupRuns {
    std::size_t count;
    RfpRun stored[rfpColumnGroup];
    RfpRun mirrored[rfpColumnGroup];
    std::size_t firstRow;  // the mirrored runs' rows, together
    std::size_t lastRow;
};

inline GroupRuns groupRuns(const RfpConversion& conversion, std::size_t group, std::size_t count) {
    GroupRuns runs{count, {}, {}, conversion.order, 0};
    const bool upperStored = conversion.triangle == Triangle::upper;
    for (std::size_t g = 0; g < count; ++g) {
        for (const RfpRun& run : rfpColumnRuns(conversion.order, conversion.triangle, group + g).run) {
            if (run.upper == upperStored) {
                runs.stored[g] = run;
            } else {
                runs.mirrored[g] = run;
                if (run.length == 0) continue;
                runs.firstRow = std::min(runs.firstRow, run.rowBegin);
                runs.lastRow = std::max(runs.lastRow, run.rowBegin + run.length);
            }
        }
    }
    return runs;
}

inline bool holdsDiagonal(const RfpRun& run) {
    return run.column >= run.rowBegin && run.column < run.rowBegin + run.length;
}

}  // namespace kernels

}  // namespace tripack

#endif  // TRIPACK_RFP_COLUMNS_H
