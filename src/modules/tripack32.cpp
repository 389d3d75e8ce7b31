// tripack32: Packs the upper triangle of a single-precision matrix.
#include "bindings/module_binding.h"
#include "gateway/width_named_pack.h"

TRIPACK_MODULE(tripack32, tripack::widthNamedPackGateway<float>)
