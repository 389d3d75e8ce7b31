// The gateways bound to the host's MEX interface: each module exports
// mexFunction, which answers the gateway's questions (gateway/call_interface.h)
// through libmx. Complex parts are separate arrays.
//
// Creating the output stores it in the first output slot at once, so the host
// owns it from then on. The data address of the input is fetched after the
// class and sparse checks (a function handle has none) and before its shape:
// Octave leaks a copy of a complex array's real part when its shape or its
// class name is asked for first.
#ifndef TRIPACK_MEX_BINDING_H
#define TRIPACK_MEX_BINDING_H

#include "mex.h"

#include "gateway/call_interface.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tripack {

inline ValueClass valueClassOf(mxClassID id) {
    switch (id) {
        case mxDOUBLE_CLASS: return ValueClass::doubleClass;
        case mxSINGLE_CLASS: return ValueClass::singleClass;
        case mxINT8_CLASS: return ValueClass::int8Class;
        case mxUINT8_CLASS: return ValueClass::uint8Class;
        case mxINT16_CLASS: return ValueClass::int16Class;
        case mxUINT16_CLASS: return ValueClass::uint16Class;
        case mxINT32_CLASS: return ValueClass::int32Class;
        case mxUINT32_CLASS: return ValueClass::uint32Class;
        case mxINT64_CLASS: return ValueClass::int64Class;
        case mxUINT64_CLASS: return ValueClass::uint64Class;
        case mxLOGICAL_CLASS: return ValueClass::logicalClass;
        case mxCHAR_CLASS: return ValueClass::charClass;
        case mxCELL_CLASS: return ValueClass::cellClass;
        case mxSTRUCT_CLASS: return ValueClass::structClass;
        case mxFUNCTION_CLASS: return ValueClass::functionHandleClass;
        default: return ValueClass::other;
    }
}

inline mxClassID classIdOf(ValueClass valueClass) {
    switch (valueClass) {
        case ValueClass::doubleClass: return mxDOUBLE_CLASS;
        case ValueClass::singleClass: return mxSINGLE_CLASS;
        case ValueClass::int8Class: return mxINT8_CLASS;
        case ValueClass::uint8Class: return mxUINT8_CLASS;
        case ValueClass::int16Class: return mxINT16_CLASS;
        case ValueClass::uint16Class: return mxUINT16_CLASS;
        case ValueClass::int32Class: return mxINT32_CLASS;
        case ValueClass::uint32Class: return mxUINT32_CLASS;
        case ValueClass::int64Class: return mxINT64_CLASS;
        case ValueClass::uint64Class: return mxUINT64_CLASS;
        case ValueClass::logicalClass: return mxLOGICAL_CLASS;
        default: return mxUNKNOWN_CLASS;  // no module creates one
    }
}

class MexCall {
public:
    MexCall(const char* module, int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
        : module_(module), nlhs_(nlhs), plhs_(plhs), nrhs_(nrhs), prhs_(prhs) {}

    static constexpr bool interleavesComplex = false;
    // The host counts elements in its signed index type, as Octave's mwSize,
    // a signed one, does.
    static constexpr std::size_t largestElementCount = largestCountOf<mwSignedIndex>();

    const char* module() const { return module_; }
    int inputCount() const { return nrhs_; }
    int outputCount() const { return nlhs_; }

    ArrayFacts inputFacts(int k) const {
        const mxArray* input = prhs_[k];
        const ValueClass valueClass = valueClassOf(mxGetClassID(input));
        const bool sparse = mxIsSparse(input);
        return {valueClass, sparse, mxIsComplex(input)};
    }
    // Asked only of classes without an ID of their own: Octave's
    // mxGetClassName makes a complex array leak a copy of its real part.
    void inputClassName(int k, char* name, std::size_t size) const {
        std::snprintf(name, size, "%s", mxGetClassName(prhs_[k]));
    }
    ArrayData inputData(int k) const { return {mxGetData(prhs_[k]), mxGetImagData(prhs_[k])}; }
    Shape inputShape(int k) const {
        const auto count = static_cast<int>(mxGetNumberOfDimensions(prhs_[k]));
        const mwSize* extents = mxGetDimensions(prhs_[k]);
        Shape shape{{}, count};
        for (int d = 0; d < count; ++d) shape.add(d, extents[d]);
        return shape;
    }
    bool inputIsChar(int k) const { return mxIsChar(prhs_[k]); }
    bool inputText(int k, char* text, std::size_t size) const {
        const mxArray* input = prhs_[k];
        if (!mxIsChar(input) || mxGetNumberOfDimensions(input) != 2 || mxGetM(input) != 1) return false;
        const std::size_t length = mxGetN(input);
        if (length >= size || mxGetString(input, text, static_cast<mwSize>(size)) != 0) return false;
        // A zero character would end the text early.
        return std::strlen(text) == length;
    }

    OutputArrays createOutput(ValueClass valueClass, bool complex, const Shape& shape) {
        return createOutputAt(0, valueClass, complex, shape);
    }
    OutputArrays createOutputAt(int slot, ValueClass valueClass, bool complex, const Shape& shape) {
        mwSize extents[Shape::shown] = {};
        for (int d = 0; d < shape.count; ++d) extents[d] = static_cast<mwSize>(shape.extent[d]);
        const auto count = static_cast<mwSize>(shape.count);
        mxArray* output =
            valueClass == ValueClass::logicalClass
                ? mxCreateLogicalArray(count, extents)
                : mxCreateNumericArray(count, extents, classIdOf(valueClass), complex ? mxCOMPLEX : mxREAL);
        if (output == nullptr) return {nullptr, nullptr, false};
        plhs_[slot] = output;
        return {mxGetData(plhs_[slot]), complex ? mxGetImagData(plhs_[slot]) : nullptr, true};
    }

    // The host's error call never returns; should one ever come back,
    // stopping the process beats going on to read past an array.
    [[noreturn]] void raise(const char* identifier, const char* message) const {
        mexErrMsgIdAndTxt(identifier, "%s", message);
        std::abort();
    }

private:
    const char* module_;
    int nlhs_;
    mxArray** plhs_;
    int nrhs_;
    const mxArray** prhs_;
};

}  // namespace tripack

#define TRIPACK_MODULE(name, gateway)                                              \
    void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) { \
        tripack::MexCall call(#name, nlhs, plhs, nrhs, prhs);                      \
        gateway(call);                                                             \
    }

#endif  // TRIPACK_MEX_BINDING_H
