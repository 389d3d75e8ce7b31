// What the gateway tests need to know about each precision.
#ifndef TRIPACK_PRECISIONS_H
#define TRIPACK_PRECISIONS_H

#include "test_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The gateways share the MEX entry signature, with result count and array before argument count
// and array, so a testhost::Gateway can point to each of them.
void tripack32Gateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
void tripack64Gateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
void triunpack32Gateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
void triunpack64Gateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

namespace precisions {

// A typed test reads these members through its type parameter, so Single and Double must keep the
// same member names; a member added to one is needed in the other.
struct Single {
    using Element = float;
    static constexpr mxClassID classId = mxSINGLE_CLASS;
    // The floating-point class this precision does not use, for cases that need an argument of the
    // wrong precision.
    static constexpr mxClassID otherPrecision = mxDOUBLE_CLASS;
    static constexpr testhost::Gateway pack = tripack32Gateway;
    static constexpr testhost::Gateway unpack = triunpack32Gateway;
    static constexpr const char* packName = "tripack32";
    static constexpr const char* unpackName = "triunpack32";
};

struct Double {
    using Element = double;
    static constexpr mxClassID classId = mxDOUBLE_CLASS;
    static constexpr mxClassID otherPrecision = mxSINGLE_CLASS;
    static constexpr testhost::Gateway pack = tripack64Gateway;
    static constexpr testhost::Gateway unpack = triunpack64Gateway;
    static constexpr const char* packName = "tripack64";
    static constexpr const char* unpackName = "triunpack64";
};

using Both = ::testing::Types<Single, Double>;

// Names the typed tests by precision; naming a generator also keeps the
// test-suite macros from leaving their variadic argument empty.
struct Names {
    template <typename Precision>
    static std::string GetName(int) {
        // Everything that is not single is named double, so a third precision would need its own
        // branch here.
        return Precision::classId == mxSINGLE_CLASS ? "single" : "double";
    }
};

// Joins the two in the form of a MATLAB error identifier: "tripack32" and "name" give
// "tripack32:name".
inline std::string id(const char* module, const char* mnemonic) { return std::string(module) + ":" + mnemonic; }

}  // namespace precisions

#endif  // TRIPACK_PRECISIONS_H
