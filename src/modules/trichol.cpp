// trichol: The Cholesky factor of packed positive definite matrices, packed
// in the same layout.
#include "bindings/module_binding.h"
#include "gateway/factor_gateways.h"

TRIPACK_MODULE(trichol, tripack::choleskyGateway)
