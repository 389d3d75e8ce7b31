// tripack64: Packs the upper triangle of a double-precision matrix.
#include "module_binding.h"
#include "pack_gateway.h"

TRIPACK_MODULE(tripack64, tripack::packGateway<double>)
