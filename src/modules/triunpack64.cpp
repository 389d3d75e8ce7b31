// triunpack64: Unpacks a double-precision packed vector into its symmetric matrix.
#include "bindings/module_binding.h"
#include "gateway/width_named_unpack.h"

TRIPACK_MODULE(triunpack64, tripack::widthNamedUnpackGateway<double>)
