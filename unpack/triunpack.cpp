// triunpack: Unpacks packed vectors of any class, in any layout, into full
// symmetric or Hermitian pages.
#include "module_binding.h"
#include "triunpack_gateway.h"

TRIPACK_MODULE(triunpack, tripack::layoutUnpackGateway)
