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

#if defined(__aarch64__) && defined(__ARM_NEON) && !defined(TRIPACK_FORCE_PORTABLE)
#define TRIPACK_HAVE_NEON 1
#include <arm_neon.h>
#endif

#if defined(__GNUC__)
#define TRIPACK_NOINLINE __attribute__((noinline))
#elif defined(_MSC_VER)
#define TRIPACK_NOINLINE __declspec(noinline)
#else
#define TRIPACK_NOINLINE
#endif

#endif  // TRIPACK_VECTOR_SUPPORT_H
