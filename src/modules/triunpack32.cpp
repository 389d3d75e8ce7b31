// triunpack32: Unpacks a single-precision packed vector into its symmetric matrix.
#include "bindings/module_binding.h"
#include "gateway/width_named_unpack.h"

TRIPACK_MODULE(triunpack32, tripack::widthNamedUnpackGateway<float>)
