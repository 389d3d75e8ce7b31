// Every number the kernels are tuned by, each with the benchmark rows that
// chose it (medians of 5, alternating runs, one thread unless named, on the
// 15-core x86-64 build machine; the commits that set them say more).
#ifndef TRIPACK_TUNABLES_H
#define TRIPACK_TUNABLES_H

#include <cstddef>

namespace tripack {

// Unpacking: bands of this many lines of columns of `width`-byte elements,
// read side by side with the line of columns before them.
// kernel_bench unpack/single/kernel/2048-16384: two lines took 0.76-0.97 of one (kernel-huge 0.80-0.97);
// unpack/double/kernel/8192: two took 0.83-0.92 of one.
constexpr std::size_t unpackBandLines(std::size_t width) { return width < 4 ? 1 : 2; }
// Each band stream prefetched this many lines of rows ahead, within a block
// of rows: one for one- and two-byte elements, whose blocks are 4 and 8
// lines long.
// kernel_bench unpack/double/kernel/8192: 4 took 0.93-0.96 of 2 and 0.86-0.96 of 8 (float 0.93-0.98, 0.82-0.94).
constexpr std::size_t unpackPrefetchLines(std::size_t width) { return width < 4 ? 1 : 4; }
// Whether a band's streams are prefetched into L2 a block of rows ahead.
// kernel_bench unpack/int8/kernel/8192, 16384: with one line ahead, 0.63-0.64 of 4 lines without; int16 0.57-0.71.
constexpr bool unpackPrefetchesNextBlock(std::size_t width) { return width < 4; }

// A band's straight lines go out column by column, this many bytes of each
// column's rows at a time.
// kernel_bench unpack/single/kernel-huge/8192, 16384: 512 took 0.71 and 0.68 of one line (64), 1024 0.84 and 0.74;
// unpack/double/kernel-huge/8192: 512 took 0.68 of 64.
inline constexpr std::size_t unpackStraightRunBytes = 512;

// Unpacking walks groups of this many bands a block of this many rows at a
// time.
// probe of unpackPages, 8192 single, 4 KiB pages: 8 bands by 256 rows took 0.81-0.82 of the panels, bands alone 1.18.
// kernel_bench unpack/single/kernel-huge/2048-16384: 512 rows took 1.15-1.60 of the floor, 256 1.41-1.59.
inline constexpr std::size_t unpackGroupBands = 8;
constexpr std::size_t unpackBandBlockRows(std::size_t width) { return width == 4 ? 512 : 256; }

// Unpacking threads have about this many ranges of bands each to claim.
// pages_bench unpack/double/upper-t8/8192: 0.50 of one thread's memcpy with 4 claims each.
inline constexpr std::size_t unpackClaimsPerThread = 4;

// Packing streams its output from this many bytes on.
// kernel_bench pack/double/kernel/1024 (4 MiB) and pack/single/kernel/2047: 0.66 and 0.59 of ordinary stores.
#ifndef TRIPACK_PACK_STREAMING_BYTES
#define TRIPACK_PACK_STREAMING_BYTES (std::size_t{4} << 20)
#endif
inline constexpr std::size_t packStreamingBytes = TRIPACK_PACK_STREAMING_BYTES;

// How far ahead of its copy a packed run reads, and how much of the next run.
// kernel_bench pack/double/kernel/2048, medians of 9: 1024 bytes took 0.92 of the floor, 512 1.04, 2048 1.20.
#ifndef TRIPACK_PACK_READ_AHEAD_BYTES
#define TRIPACK_PACK_READ_AHEAD_BYTES (std::size_t{1024})
#endif
inline constexpr std::size_t packReadAheadBytes = TRIPACK_PACK_READ_AHEAD_BYTES;

// Packing threads take this many shares of the output each, on average.
// pages_bench pack/double/upper-t8/8192: 0.30 of one thread's memcpy with 8 shares each.
inline constexpr unsigned packSharesPerThread = 8;

// Outputs smaller than this fill on the calling thread.
// pages_bench unpack/double/upper-t8: 8 threads started to pay between 8 and 11 MiB of output.
#ifndef TRIPACK_THREADED_FILL_BYTES
#define TRIPACK_THREADED_FILL_BYTES (std::size_t{10} << 20)
#endif
inline constexpr std::size_t threadedFillBytes = TRIPACK_THREADED_FILL_BYTES;

// Threads a large fill takes by default, at most.
// pages_bench unpack/double/upper-t8/8192: 0.50 of one thread's memcpy against 0.67 on 4 threads.
inline constexpr unsigned defaultFillThreadLimit = 8;

// New outputs from this size on are advised huge pages.
// kernel_bench unpack/double/kernel-fresh-huge/4096: 45 ms against 181 without the advice.
inline constexpr std::size_t hugePageAdviceBytes = std::size_t{8} << 20;

// Strided unpacking: tiles of this many rows and columns.
// kernel_bench unpack/double/strided/8192: 256 took 130-145 ms against 137-174 for 128 and 383 before tiles.
inline constexpr std::size_t stridedTile = 256;
// Strided unpacking streams its output from this many bytes on.
// kernel_bench unpack/double/strided/16384: streamed tiles took 486-509 ms against 905 with ordinary stores.
inline constexpr std::size_t stridedStreamingBytes = std::size_t{4} << 20;

// Products with a packed matrix read it a panel of this many columns at a
// time, copied whole for the general BLAS products.
// probe of panelTimes, n = 4000, 64 columns, one thread: 64 took 0.95 of dgemm on the full matrix, 256 1.13.
inline constexpr std::size_t productPanelColumns = 64;
// Wider where a team of threads copies each panel, to wake it less often.
inline constexpr std::size_t productThreadedPanelColumns = 256;
// They go through panels from this many columns of X on (for one packed
// matrix, its columns in every page of X); fewer through the project's own
// product, which reads the packed vector once for all of them.
// probe of trimtimes, n = 4000, double, 8 threads, right after A*X, real / complex symmetric / Hermitian:
// 8 columns took 9.5 / 20.6 / 28.0 ms on the own product, 17.4 / 35.3 / 39.5 through panels;
// 16 columns 18.2 / 45.5 / 54.7 against 25.6 / 41.2 / 48.8.
inline constexpr std::size_t productPanelFromColumns = 9;
// Of those, packed matrices as large as a threaded fill go through blocks
// of their triangle, a strip at a time in room of at most this many bytes
// (more only where a diagonal block of the most halvings needs it), smaller
// ones and those on one thread through panels.
// probe of trimtimes, 64 columns, 8 processors, interleaved with A*X, real / Hermitian, single / double, 4000 / 8000,
// medians of 15: 32 MiB took 1.13-1.53 of A*X, 28 MiB 1.14-1.49, 24 MiB 1.15-1.50 (32 the least in 7 of 8 rows);
// every kind, medians of 9: one halving's room (T/2 elements) 1.17-1.90, 32 MiB 1.14-1.51.
#ifndef TRIPACK_PRODUCT_BLOCK_ROOM_BYTES
#define TRIPACK_PRODUCT_BLOCK_ROOM_BYTES (std::size_t{32} << 20)
#endif
inline constexpr std::size_t productBlockRoomBytes = TRIPACK_PRODUCT_BLOCK_ROOM_BYTES;
// The threads that copy a block claim this many parts of it each, on
// average.
// probe of trimtimes, real, 64 columns, 8 processors, right after A*X, medians of 21, single / double 4000: 16 claims
// took 1.41 / 1.30 of A*X, one fixed share each 1.74 / 1.48, 4 claims 1.52 / 1.36, 64 claims 1.39 / 1.27.
inline constexpr unsigned productBlockClaimsPerThread = 16;

// The project's own product's threads claim this many ranges of packed
// columns each, on average.
// probe of trimtimes, one column, 8 processors, right after the threaded A*x, interleaved, single 4000 / 8000, double
// 4000: 8 claims took 0.67-0.81 of the time of 1 (one range each) but for complex symmetric single 4000 (1.03); 32
// as 8.
inline constexpr std::size_t productColumnsClaimsPerThread = 8;

// The project's own product (one column of X) reads each packed column this
// many bytes ahead.
// probe of columnsTimes, n = 4000, double, one thread: 4096 bytes ahead took 6.6 ms, none 8.4.
inline constexpr std::size_t productColumnsPrefetchBytes = 4096;

// Conversions to and from RFP: groups of this many RFP columns, whose
// mirrored runs move through a tile of this many rows.
// kernel_bench rfp/double/to-rfp/4096: 26 ms with 16 and 64, within noise of 32 to 128 columns by 16 to 64 rows.
inline constexpr std::size_t rfpGroupColumns = 16;
inline constexpr std::size_t rfpMirrorTileRows = 64;
// The packed run of a mirrored row is prefetched this many rows ahead.
// kernel_bench rfp/double/to-rfp/8192: 77-81 ms with 4 rows, 97-99 with none or 8, 102 with 16.
inline constexpr std::size_t rfpMirrorPrefetchRows = 4;
// Conversions to and from RFP take threads from this many bytes on.
// factor_call_bench single 2000 trichol (v), 8 threads: 15.0 ms from 4 MiB against 17.8 from threadedFillBytes.
inline constexpr std::size_t rfpThreadedBytes = std::size_t{4} << 20;

}  // namespace tripack

#endif  // TRIPACK_TUNABLES_H
