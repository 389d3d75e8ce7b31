// tripack64: Packs the upper triangle of a double-precision matrix.
#include "bindings/module_binding.h"
#include "gateway/width_named_pack.h"

TRIPACK_MODULE(tripack64, tripack::widthNamedPackGateway<double>)
