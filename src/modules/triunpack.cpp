// triunpack: Unpacks packed vectors of any class, in any layout, into full
// symmetric or Hermitian pages.
#include "bindings/module_binding.h"
#include "gateway/general_unpack.h"

TRIPACK_MODULE(triunpack, tripack::generalUnpackGateway)
