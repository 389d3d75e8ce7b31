// tripack: Packs one triangle of square pages of any class, in any layout.
#include "module_binding.h"
#include "tripack_gateway.h"

TRIPACK_MODULE(tripack, tripack::layoutPackGateway)
