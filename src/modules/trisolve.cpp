// trisolve: Solves A X = B for packed positive definite A through its
// Cholesky factor.
#include "bindings/module_binding.h"
#include "gateway/solve_gateway.h"

TRIPACK_MODULE(trisolve, tripack::solveGateway)
