// trimtimes: The product of packed symmetric or Hermitian matrices with full
// matrices, through the host's BLAS.
#include "bindings/module_binding.h"
#include "gateway/packed_product.h"

TRIPACK_MODULE(trimtimes, tripack::packedProductGateway)
