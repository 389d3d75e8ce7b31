// Which vector instructions the kernels may use, and the attributes they need.
//
// SSE2 is the x86-64 baseline and NEON the ARM64 one; every other processor,
// or a build with TRIPACK_FORCE_PORTABLE, takes the portable paths.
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

#if defined(__aarch64__) && defined(__ARM_NEON) && !defined(TRIPACK_FORCE_PORTABLE)
#define TRIPACK_HAVE_NEON 1
#include <arm_neon.h>
#endif

#include <cstddef>
#include <cstdint>

namespace tripack {
// GCC deletes a loop whose body is only prefetch intrinsics (it may assume
// the loop finishes and sees nothing else in it), so with GCC and Clang the
// prefetch is a volatile asm statement, which no pass removes.
inline void prefetchToL2(const void* address) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    __asm__ volatile("prefetcht1 %0" : : "m"(*static_cast<const char*>(address)));
#elif defined(__GNUC__) && defined(__aarch64__)
    __asm__ volatile("prfm pldl2keep, %0" : : "Q"(*static_cast<const char*>(address)));
#elif defined(TRIPACK_HAVE_SSE2)
    _mm_prefetch(static_cast<const char*>(address), _MM_HINT_T1);
#elif defined(__GNUC__)
    __builtin_prefetch(address, 0, 2);
#else
    static_cast<void>(address);
#endif
}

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
