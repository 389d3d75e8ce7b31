// The gateway logic bound to Octave's native interface: each module is a
// DEFUN_DLD function over octave_value and Array<T>.
//
// Unlike a MEX call, this binding reads the input where Octave keeps it
// (complex data as interleaved pairs, read at a stride of 2) and hands Octave
// an output it allocated itself, uninitialised, without a copy: Array<T>
// takes ownership of a buffer from std::allocator<T>, the allocator it frees
// with.
#ifndef TRIPACK_OCTAVE_BINDING_H
#define TRIPACK_OCTAVE_BINDING_H

#include <octave/oct.h>

#include "gateway_logic.h"
#include "module_help.h"

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

namespace tripack {

// What a call holds on to: the input's array, so its elements stay where
// Octave keeps them until the call returns, and the output, wrapped in an
// octave_value only once it is filled.
struct HeldArrays {
    FloatNDArray realSingle;
    FloatComplexNDArray complexSingle;
    NDArray realDouble;
    ComplexNDArray complexDouble;
    Array<float> singleOutput;
    Array<double> doubleOutput;
};

template <typename Element>
struct OctaveArrays;
template <>
struct OctaveArrays<float> {
    static FloatNDArray& holdReal(HeldArrays& held, const octave_value& value) {
        return held.realSingle = value.float_array_value();
    }
    static FloatComplexNDArray& holdComplex(HeldArrays& held, const octave_value& value) {
        return held.complexSingle = value.float_complex_array_value();
    }
    static Array<float>& output(HeldArrays& held) { return held.singleOutput; }
};
template <>
struct OctaveArrays<double> {
    static NDArray& holdReal(HeldArrays& held, const octave_value& value) {
        return held.realDouble = value.array_value();
    }
    static ComplexNDArray& holdComplex(HeldArrays& held, const octave_value& value) {
        return held.complexDouble = value.complex_array_value();
    }
    static Array<double>& output(HeldArrays& held) { return held.doubleOutput; }
};

inline std::size_t saturatingProduct(std::size_t a, std::size_t b) {
    if (a != 0 && b > static_cast<std::size_t>(-1) / a) return static_cast<std::size_t>(-1);
    return a * b;
}

class OctaveCall {
public:
    OctaveCall(const char* module, const octave_value_list& args, int nargout)
        : module_(module), args_(args), nargout_(nargout) {}

    const char* module() const { return module_; }
    int inputCount() const { return static_cast<int>(args_.length()); }
    int outputCount() const { return nargout_; }
    bool inputIsSparse() const { return input().issparse(); }
    const char* inputClassName() const {
        className_ = input().class_name();
        return className_.c_str();
    }
    template <typename Element>
    bool inputHasClassOf() const {
        return input().class_name() == ClassName<Element>::value;
    }

    // The real parts in place: complex data is read at a stride of 2.
    template <typename Element>
    ElementRun<Element> inputElements() {
        if (input().iscomplex()) {
            const auto& complex = OctaveArrays<Element>::holdComplex(held_, input());
            return {reinterpret_cast<const Element*>(complex.data()), 2};
        }
        return {OctaveArrays<Element>::holdReal(held_, input()).data(), 1};
    }
    std::size_t inputRows() const { return static_cast<std::size_t>(input().dims()(0)); }
    std::size_t inputColumns() const {
        const dim_vector dims = input().dims();
        std::size_t columns = 1;
        for (int k = 1; k < dims.ndims(); ++k) {
            columns = saturatingProduct(columns, static_cast<std::size_t>(dims(k)));
        }
        return columns;
    }

    template <typename Element>
    Element* createOutput(std::size_t rows, std::size_t columns) {
        const std::size_t count = rows * columns;
        std::allocator<Element> allocator;
        Element* data = nullptr;
        try {
            data = allocator.allocate(count);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        try {
            const dim_vector dims(static_cast<octave_idx_type>(rows), static_cast<octave_idx_type>(columns));
            OctaveArrays<Element>::output(held_) = Array<Element>(data, dims);
        } catch (const std::bad_alloc&) {
            allocator.deallocate(data, count);
            return nullptr;
        }
        outputIsDouble_ = std::is_same<Element, double>::value;
        return data;
    }

    [[noreturn]] void raise(const char* identifier, const char* message) const {
        error_with_id(identifier, "%s: %s", module_, message);
        std::abort();
    }

    // Made only once the output is filled: an octave_value may turn a 1-by-1
    // array into a scalar at once and free the array.
    octave_value_list result() const {
        if (outputIsDouble_) return octave_value_list(octave_value(NDArray(held_.doubleOutput)));
        return octave_value_list(octave_value(FloatNDArray(held_.singleOutput)));
    }

private:
    const octave_value& input() const { return args_(0); }

    const char* module_;
    const octave_value_list& args_;
    int nargout_;
    mutable std::string className_;
    HeldArrays held_;
    bool outputIsDouble_ = false;
};

}  // namespace tripack

#define TRIPACK_MODULE(name, gateway)                         \
    DEFUN_DLD(name, args, nargout, tripack::help::name) {     \
        tripack::OctaveCall call(#name, args, nargout);       \
        gateway(call);                                        \
        return call.result();                                 \
    }

#endif  // TRIPACK_OCTAVE_BINDING_H
