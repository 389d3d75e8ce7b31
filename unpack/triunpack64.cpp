// triunpack64: Unpacks a double-precision packed vector into its symmetric matrix.
#include "module_binding.h"
#include "unpack_gateway.h"

TRIPACK_MODULE(triunpack64, tripack::unpackGateway<double>)
