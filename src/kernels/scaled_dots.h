// The arithmetic of the packed product's inner loop, in registers: over a
// run of a packed column, y += a * scale and a . x (or conj(a) . x) in one
// pass, for real and for complex elements held as (real, imaginary) parts.
#ifndef TRIPACK_SCALED_DOTS_H
#define TRIPACK_SCALED_DOTS_H

#include "kernels/product_operands.h"
#include "kernels/tunables.h"
#include "kernels/vector_support.h"

#include <complex>
#include <cstddef>

namespace tripack {

namespace columnproduct {

// One register of float or double parts: 16 bytes with SSE2, else a pair
// of parts (elsewhere the compiler may vectorise them).
template <typename P>
struct Register {
    struct type {
        P even, odd;
    };
    static type load(const P* p) { return {p[0], p[1]}; }
    static void store(P* p, type v) {
        p[0] = v.even;
        p[1] = v.odd;
    }
    static type add(type a, type b) { return {a.even + b.even, a.odd + b.odd}; }
    static type multiply(type a, type b) { return {a.even * b.even, a.odd * b.odd}; }
    static type all(P value) { return {value, value}; }
    static type pairs(P even, P odd) { return {even, odd}; }
    static type swapPairs(type v) { return {v.odd, v.even}; }
    static type zero() { return {0, 0}; }
};
#if defined(TRIPACK_HAVE_SSE2)
template <>
struct Register<double> {
    using type = __m128d;
    static type load(const double* p) { return _mm_loadu_pd(p); }
    static void store(double* p, type v) { _mm_storeu_pd(p, v); }
    static type add(type a, type b) { return _mm_add_pd(a, b); }
    static type multiply(type a, type b) { return _mm_mul_pd(a, b); }
    static type all(double value) { return _mm_set1_pd(value); }
    static type pairs(double even, double odd) { return _mm_set_pd(odd, even); }
    static type swapPairs(type v) { return _mm_shuffle_pd(v, v, 1); }
    static type zero() { return _mm_setzero_pd(); }
};
template <>
struct Register<float> {
    using type = __m128;
    static type load(const float* p) { return _mm_loadu_ps(p); }
    static void store(float* p, type v) { _mm_storeu_ps(p, v); }
    static type add(type a, type b) { return _mm_add_ps(a, b); }
    static type multiply(type a, type b) { return _mm_mul_ps(a, b); }
    static type all(float value) { return _mm_set1_ps(value); }
    static type pairs(float even, float odd) { return _mm_set_ps(odd, even, odd, even); }
    static type swapPairs(type v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)); }
    static type zero() { return _mm_setzero_ps(); }
};
#endif

// Independent partial sums per column, two registers of parts, so that the
// sums run side by side.
template <typename P>
inline constexpr std::size_t registerParts = sizeof(typename Register<P>::type) / sizeof(P);
template <typename P>
inline constexpr std::size_t lanes = 2 * registerParts<P>;
template <typename P>
inline constexpr std::size_t prefetchAhead = productColumnsPrefetchBytes / sizeof(P);

// Sums by lane: the real and imaginary parts of a . x, or of conj(a) . x,
// from the sums of a's parts times x's same parts (`straight`) and times
// x's other parts (`crossed`), each (real, imaginary) pair by pair.
template <typename P>
std::complex<P> combinedDot(const P (&straight)[lanes<P>], const P (&crossed)[lanes<P>], bool conjugate) {
    P real = 0;
    P imaginary = 0;
    for (std::size_t l = 0; l < lanes<P>; l += 2) {
        real += conjugate ? straight[l] + straight[l + 1] : straight[l] - straight[l + 1];
        imaginary += conjugate ? crossed[l] - crossed[l + 1] : crossed[l] + crossed[l + 1];
    }
    return {real, imaginary};
}

// The tails the vector loops leave: elements from `i` on.
template <typename P>
P addScaledAndDotTail(const P* a, std::size_t i, std::size_t count, P scale, const P* x, P* y) {
    P dot = 0;
    for (; i < count; ++i) {
        y[i] += a[i] * scale;
        dot += a[i] * x[i];
    }
    return dot;
}

template <typename P>
void addScaledAndDotTail(const P* a, std::size_t p, std::size_t parts, std::complex<P> scale, const P* x, P* y,
                         P (&straight)[lanes<P>], P (&crossed)[lanes<P>]) {
    for (; p < parts; p += 2) {
        y[p] += a[p] * scale.real() - a[p + 1] * scale.imag();
        y[p + 1] += a[p + 1] * scale.real() + a[p] * scale.imag();
        straight[0] += a[p] * x[p];
        straight[1] += a[p + 1] * x[p + 1];
        crossed[0] += a[p] * x[p + 1];
        crossed[1] += a[p + 1] * x[p];
    }
}

// y[0 .. count - 1] += a * scale; returns a . x over the same elements.
template <typename P>
P addScaledAndDot(const P* a, std::size_t count, P scale, const P* x, P* y) {
    using V = Register<P>;
    constexpr std::size_t W = registerParts<P>;
    const typename V::type s = V::all(scale);
    typename V::type sum0 = V::zero(), sum1 = V::zero();
    std::size_t i = 0;
    for (; i + 2 * W <= count; i += 2 * W) {
        prefetchToL2(a + i + prefetchAhead<P>);
        const typename V::type a0 = V::load(a + i), a1 = V::load(a + i + W);
        V::store(y + i, V::add(V::load(y + i), V::multiply(a0, s)));
        V::store(y + i + W, V::add(V::load(y + i + W), V::multiply(a1, s)));
        sum0 = V::add(sum0, V::multiply(a0, V::load(x + i)));
        sum1 = V::add(sum1, V::multiply(a1, V::load(x + i + W)));
    }
    P partial[lanes<P>];
    V::store(partial, sum0);
    V::store(partial + W, sum1);
    P dot = addScaledAndDotTail(a, i, count, scale, x, y);
    for (const P lane : partial) dot += lane;
    return dot;
}

// The same on complex elements as (real, imaginary) parts, `count`
// elements: y += a * scale, and returns a . x, or conj(a) . x with
// `conjugate`.
template <typename P>
std::complex<P> addScaledAndDot(const P* a, std::size_t count, std::complex<P> scale, const P* x, P* y,
                                bool conjugate) {
    using V = Register<P>;
    constexpr std::size_t W = registerParts<P>;
    const typename V::type real = V::all(scale.real());
    const typename V::type signedImaginary = V::pairs(-scale.imag(), scale.imag());
    typename V::type straight0 = V::zero(), straight1 = V::zero(), crossed0 = V::zero(), crossed1 = V::zero();
    const std::size_t parts = 2 * count;
    std::size_t p = 0;
    for (; p + 2 * W <= parts; p += 2 * W) {
        prefetchToL2(a + p + prefetchAhead<P>);
        const typename V::type a0 = V::load(a + p), a1 = V::load(a + p + W);
        const typename V::type x0 = V::load(x + p), x1 = V::load(x + p + W);
        V::store(y + p,
                 V::add(V::load(y + p), V::add(V::multiply(a0, real), V::multiply(V::swapPairs(a0), signedImaginary))));
        V::store(y + p + W, V::add(V::load(y + p + W),
                                   V::add(V::multiply(a1, real), V::multiply(V::swapPairs(a1), signedImaginary))));
        straight0 = V::add(straight0, V::multiply(a0, x0));
        straight1 = V::add(straight1, V::multiply(a1, x1));
        crossed0 = V::add(crossed0, V::multiply(a0, V::swapPairs(x0)));
        crossed1 = V::add(crossed1, V::multiply(a1, V::swapPairs(x1)));
    }
    P straight[lanes<P>], crossed[lanes<P>];
    V::store(straight, straight0);
    V::store(straight + W, straight1);
    V::store(crossed, crossed0);
    V::store(crossed + W, crossed1);
    addScaledAndDotTail(a, p, parts, scale, x, y, straight, crossed);
    return combinedDot(straight, crossed, conjugate);
}

template <typename T>
const typename PartOf<T>::type* partsOf(const T* elements) {
    return reinterpret_cast<const typename PartOf<T>::type*>(elements);
}
template <typename T>
typename PartOf<T>::type* partsOf(T* elements) {
    return reinterpret_cast<typename PartOf<T>::type*>(elements);
}

}  // namespace columnproduct

}  // namespace tripack

#endif  // TRIPACK_SCALED_DOTS_H
