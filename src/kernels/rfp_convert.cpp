// The conversions to and from RFP that rfp_convert.h declares for its
// readers and writers, instantiated once.
#define TRIPACK_RFP_INSTANTIATION
#include "kernels/rfp_convert.h"
