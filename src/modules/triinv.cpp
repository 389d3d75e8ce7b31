// triinv: The inverse of packed positive definite matrices, packed in the
// same layout, through their Cholesky factor.
#include "bindings/module_binding.h"
#include "gateway/factor_gateways.h"

TRIPACK_MODULE(triinv, tripack::inverseGateway)
