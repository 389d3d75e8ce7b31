// tripack32: Packs the upper triangle of a single-precision matrix.
#include "module_binding.h"
#include "pack_gateway.h"

TRIPACK_MODULE(tripack32, tripack::packGateway<float>)
