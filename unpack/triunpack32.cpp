// triunpack32: Unpacks a single-precision packed vector into its symmetric matrix.
#include "module_binding.h"
#include "unpack_gateway.h"

TRIPACK_MODULE(triunpack32, tripack::unpackGateway<float>)
