// trilogdet: The log-determinant of packed positive definite matrices,
// through their Cholesky factor.
#include "bindings/module_binding.h"
#include "gateway/factor_gateways.h"

TRIPACK_MODULE(trilogdet, tripack::logDeterminantGateway)
