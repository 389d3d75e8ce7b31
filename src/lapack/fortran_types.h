// How the host's Fortran LAPACK and BLAS are called: integers of the host's
// width (32 bits in Octave as Debian builds it, 64 in MATLAB, whose builds
// define TRIPACK_FORTRAN_INT64), every argument by address, and each
// character argument's length passed last, by value (gfortran's convention,
// which MATLAB's libraries share). No host header is needed here, so the unit
// tests link the same declarations against the system's LAPACK.
#ifndef TRIPACK_FORTRAN_TYPES_H
#define TRIPACK_FORTRAN_TYPES_H

#include <cstddef>
#include <cstdint>

namespace tripack::lapack {

#if defined(TRIPACK_FORTRAN_INT64)
using Int = std::int64_t;
#else
using Int = std::int32_t;
#endif

using CharLength = std::size_t;

}  // namespace tripack::lapack

// The symbol of Fortran routine NAME, as gfortran and MATLAB's libraries export it.
#define TRIPACK_FORTRAN(name) name##_

#endif  // TRIPACK_FORTRAN_TYPES_H
