// Binds a module's gateway to its host: Octave's native interface when built
// as an .oct module (TRIPACK_OCTAVE_NATIVE), the MEX interface otherwise.
//
//   TRIPACK_MODULE(name, gateway)
//
// defines the module `name`, whose every call runs `gateway(call)`.
#ifndef TRIPACK_MODULE_BINDING_H
#define TRIPACK_MODULE_BINDING_H

#if defined(TRIPACK_OCTAVE_NATIVE)
#include "bindings/octave_binding.h"
#else
#include "bindings/mex_binding.h"
#endif

#endif  // TRIPACK_MODULE_BINDING_H
