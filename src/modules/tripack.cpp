// tripack: Packs one triangle of square pages of any class, in any layout.
#include "bindings/module_binding.h"
#include "gateway/general_pack.h"

TRIPACK_MODULE(tripack, tripack::generalPackGateway)
