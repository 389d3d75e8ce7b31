// Which vector instructions the kernels may use, and the attributes they need.
//
// SSE2 is the x86-64 baseline and NEON the ARM64 one; every other processor,
// or a build with TRIPACK_FORCE_PORTABLE, takes the portable paths. Where
// GCC builds for 64-bit x86 outside Windows, AVX2 and AVX-512 paths are
// compiled too, each in functions of their own target, and taken only where
// the processor has the instructions and the system saves their registers
// (loadedInstructionSet, read once when the module loads). Windows builds
// leave them out: GCC does not realign the stack there for spills of 32- or
// 64-byte registers.
#ifndef TRIPACK_VECTOR_SUPPORT_H
#define TRIPACK_VECTOR_SUPPORT_H

#if defined(__SSE2__) && !defined(TRIPACK_FORCE_PORTABLE)
#define TRIPACK_HAVE_SSE2 1
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

#if defined(TRIPACK_HAVE_SSE2)
namespace tripack {
// One 64-byte line from `from` (any alignment) to the line at `to` with
// non-temporal stores: a whole line written this way is never read first.
inline void streamLine(const void* from, void* to) {
    const auto* source = reinterpret_cast<const __m128i*>(from);
    auto* target = reinterpret_cast<__m128i*>(to);
    const __m128i a = _mm_loadu_si128(source + 0);
    const __m128i b = _mm_loadu_si128(source + 1);
    const __m128i c = _mm_loadu_si128(source + 2);
    const __m128i d = _mm_loadu_si128(source + 3);
    _mm_stream_si128(target + 0, a);
    _mm_stream_si128(target + 1, b);
    _mm_stream_si128(target + 2, c);
    _mm_stream_si128(target + 3, d);
}
}  // namespace tripack
#endif

#if defined(TRIPACK_HAVE_SSE2) && defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(_WIN32) && !defined(TRIPACK_NO_WIDE_VECTORS)
#define TRIPACK_HAVE_WIDE_X86 1
#include <cpuid.h>
#include <immintrin.h>
// A function of the set, and one with every call it makes inlined into it
// (the walk's templates take the set's code only so).
#define TRIPACK_AVX2_FUNCTION __attribute__((target("avx2")))
#define TRIPACK_AVX2_WALK __attribute__((target("avx2"), flatten))
#define TRIPACK_AVX512_FUNCTION __attribute__((target("avx512f,avx512bw")))
#define TRIPACK_AVX512_WALK __attribute__((target("avx512f,avx512bw"), flatten))
#endif

#if defined(__aarch64__) && defined(__ARM_NEON) && !defined(TRIPACK_FORCE_PORTABLE)
#define TRIPACK_HAVE_NEON 1
#include <arm_neon.h>
#endif

#include <cstddef>
#include <cstdint>

namespace tripack {
// GCC deletes a loop whose body is only prefetch intrinsics (it may assume
// the loop finishes and sees nothing else in it), so with GCC and Clang the
// prefetch is a volatile asm statement, which no pass removes. `level` 1
// prefetches into the first-level cache (for a stream read a few lines
// later), 2 into the second.
template <int level>
inline void prefetchTo(const void* address) {
    static_assert(level == 1 || level == 2, "the first- or second-level cache");
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    if constexpr (level == 1) {
        __asm__ volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(address)));
    } else {
        __asm__ volatile("prefetcht1 %0" : : "m"(*static_cast<const char*>(address)));
    }
#elif defined(__GNUC__) && defined(__aarch64__)
    if constexpr (level == 1) {
        __asm__ volatile("prfm pldl1keep, %0" : : "Q"(*static_cast<const char*>(address)));
    } else {
        __asm__ volatile("prfm pldl2keep, %0" : : "Q"(*static_cast<const char*>(address)));
    }
#elif defined(TRIPACK_HAVE_SSE2)
    _mm_prefetch(static_cast<const char*>(address), level == 1 ? _MM_HINT_T0 : _MM_HINT_T1);
#elif defined(__GNUC__)
    __builtin_prefetch(address, 0, 4 - level);
#else
    static_cast<void>(address);
#endif
}

inline void prefetchToL1(const void* address) { prefetchTo<1>(address); }
inline void prefetchToL2(const void* address) { prefetchTo<2>(address); }

// The instruction sets a path of the kernels may be built for, widest last.
enum class InstructionSet : unsigned char { portable, sse2, neon, avx2, avx512 };

#if defined(TRIPACK_HAVE_WIDE_X86)
// The widest set this processor runs and this system saves the registers
// of: CPUID for the instructions, XGETBV for the state the system enables
// (XMM and YMM for AVX2; the mask registers and all of ZMM for AVX-512).
inline InstructionSet widestInstructionSet() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return InstructionSet::sse2;
    const bool osSaves = (ecx & bit_OSXSAVE) != 0 && (ecx & bit_AVX) != 0;
    if (!osSaves || __get_cpuid_max(0, nullptr) < 7) return InstructionSet::sse2;
    unsigned low = 0, high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    const bool ymmSaved = (low & 0x6u) == 0x6u;
    const bool zmmSaved = (low & 0xE6u) == 0xE6u;
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    if (zmmSaved && (ebx & bit_AVX512F) != 0 && (ebx & bit_AVX512BW) != 0) return InstructionSet::avx512;
    if (ymmSaved && (ebx & bit_AVX2) != 0) return InstructionSet::avx2;
    return InstructionSet::sse2;
}
#else
inline InstructionSet widestInstructionSet() {
#if defined(TRIPACK_HAVE_SSE2)
    return InstructionSet::sse2;
#elif defined(TRIPACK_HAVE_NEON)
    return InstructionSet::neon;
#else
    return InstructionSet::portable;
#endif
}
#endif

// Read once, as the module loads.
inline const InstructionSet loadedInstructionSet = widestInstructionSet();

// Every line holding part of `bytes` bytes from `first`.
inline void prefetchBytes(const void* first, std::size_t bytes) {
    const auto start = reinterpret_cast<std::uintptr_t>(first);
    const std::uintptr_t end = start + bytes;
    for (std::uintptr_t line = start - start % 64; line < end; line += 64) {
        prefetchToL2(reinterpret_cast<const void*>(line));
    }
}

}  // namespace tripack

#if defined(__GNUC__)
#define TRIPACK_NOINLINE __attribute__((noinline))
#elif defined(_MSC_VER)
#define TRIPACK_NOINLINE __declspec(noinline)
#else
#define TRIPACK_NOINLINE
#endif

#endif  // TRIPACK_VECTOR_SUPPORT_H
