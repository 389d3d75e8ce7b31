// The gateways bound to Octave's native interface: each module is a
// DEFUN_DLD function over octave_value and Array<T>, which answers the
// gateway's questions (gateway/call_interface.h).
//
// Unlike a MEX call, this binding reads the input where Octave keeps it
// (complex data as interleaved pairs, read at a stride of 2) and hands Octave
// an output it allocated itself, uninitialised, without a copy: Array<T>
// takes ownership of a buffer from std::allocator<T>, the allocator it frees
// with.
#ifndef TRIPACK_OCTAVE_BINDING_H
#define TRIPACK_OCTAVE_BINDING_H

#include <octave/f77-fcn.h>
#include <octave/oct.h>

#include "gateway/call_interface.h"
#include "lapack/fortran_types.h"
#include "module_help.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace tripack {

// The modules that call LAPACK pass it integers of the width Octave's own
// LAPACK takes.
static_assert(sizeof(lapack::Int) == sizeof(octave_f77_int_type), "LAPACK's integer is not Octave's");

// An array of Octave's kept alive for the call, of any of its types.
struct HeldArray {
    virtual ~HeldArray() = default;
};
template <typename ArrayType>
struct HeldArrayOf final : HeldArray {
    explicit HeldArrayOf(ArrayType held) : array(std::move(held)) {}
    ArrayType array;
};

// An output buffer owned by Array<T>, made an octave_value of its type only
// once it is filled.
struct HeldOutput {
    virtual ~HeldOutput() = default;
    virtual octave_value value() const = 0;
};
template <typename ValueArray, typename Element>
struct HeldOutputOf final : HeldOutput {
    explicit HeldOutputOf(Array<Element> filled) : array(std::move(filled)) {}
    octave_value value() const override { return octave_value(ValueArray(array)); }
    Array<Element> array;
};

inline ValueClass valueClassOf(const octave_value& value) {
    switch (value.builtin_type()) {
        case btyp_double:
        case btyp_complex: return ValueClass::doubleClass;
        case btyp_float:
        case btyp_float_complex: return ValueClass::singleClass;
        case btyp_int8: return ValueClass::int8Class;
        case btyp_uint8: return ValueClass::uint8Class;
        case btyp_int16: return ValueClass::int16Class;
        case btyp_uint16: return ValueClass::uint16Class;
        case btyp_int32: return ValueClass::int32Class;
        case btyp_uint32: return ValueClass::uint32Class;
        case btyp_int64: return ValueClass::int64Class;
        case btyp_uint64: return ValueClass::uint64Class;
        case btyp_bool: return ValueClass::logicalClass;
        case btyp_char: return ValueClass::charClass;
        case btyp_cell: return ValueClass::cellClass;
        case btyp_struct: return ValueClass::structClass;
        case btyp_func_handle: return ValueClass::functionHandleClass;
        default: return ValueClass::other;
    }
}

// The data of `value` where Octave keeps it, kept alive in `held`.
template <typename ArrayType>
const void* holdData(std::vector<std::unique_ptr<HeldArray>>& held, ArrayType array) {
    auto owner = std::make_unique<HeldArrayOf<ArrayType>>(std::move(array));
    const void* data = owner->array.data();
    held.push_back(std::move(owner));
    return data;
}

inline const void* dataOf(std::vector<std::unique_ptr<HeldArray>>& held, const octave_value& value) {
    const bool complex = value.iscomplex();
    switch (valueClassOf(value)) {
        case ValueClass::doubleClass:
            return complex ? holdData(held, value.complex_array_value()) : holdData(held, value.array_value());
        case ValueClass::singleClass:
            return complex ? holdData(held, value.float_complex_array_value())
                           : holdData(held, value.float_array_value());
        case ValueClass::int8Class: return holdData(held, value.int8_array_value());
        case ValueClass::uint8Class: return holdData(held, value.uint8_array_value());
        case ValueClass::int16Class: return holdData(held, value.int16_array_value());
        case ValueClass::uint16Class: return holdData(held, value.uint16_array_value());
        case ValueClass::int32Class: return holdData(held, value.int32_array_value());
        case ValueClass::uint32Class: return holdData(held, value.uint32_array_value());
        case ValueClass::int64Class: return holdData(held, value.int64_array_value());
        case ValueClass::uint64Class: return holdData(held, value.uint64_array_value());
        case ValueClass::logicalClass: return holdData(held, value.bool_array_value());
        default: return nullptr;  // no elements to read
    }
}

// A new array of `dims`, uninitialised, from the allocator Array<T> frees
// with; nullptr when there is no memory for it.
template <typename ValueArray, typename Element>
void* createHeldOutput(std::unique_ptr<HeldOutput>& output, const dim_vector& dims) {
    const auto count = static_cast<std::size_t>(dims.safe_numel());
    std::allocator<Element> allocator;
    Element* data = nullptr;
    try {
        data = allocator.allocate(count);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    try {
        output = std::make_unique<HeldOutputOf<ValueArray, Element>>(Array<Element>(data, dims));
    } catch (const std::bad_alloc&) {
        allocator.deallocate(data, count);
        return nullptr;
    }
    return data;
}

inline void* createOutputOf(std::unique_ptr<HeldOutput>& output, ValueClass valueClass, bool complex,
                            const dim_vector& dims) {
    switch (valueClass) {
        case ValueClass::doubleClass:
            return complex ? createHeldOutput<ComplexNDArray, Complex>(output, dims)
                           : createHeldOutput<NDArray, double>(output, dims);
        case ValueClass::singleClass:
            return complex ? createHeldOutput<FloatComplexNDArray, FloatComplex>(output, dims)
                           : createHeldOutput<FloatNDArray, float>(output, dims);
        case ValueClass::int8Class: return createHeldOutput<int8NDArray, octave_int8>(output, dims);
        case ValueClass::uint8Class: return createHeldOutput<uint8NDArray, octave_uint8>(output, dims);
        case ValueClass::int16Class: return createHeldOutput<int16NDArray, octave_int16>(output, dims);
        case ValueClass::uint16Class: return createHeldOutput<uint16NDArray, octave_uint16>(output, dims);
        case ValueClass::int32Class: return createHeldOutput<int32NDArray, octave_int32>(output, dims);
        case ValueClass::uint32Class: return createHeldOutput<uint32NDArray, octave_uint32>(output, dims);
        case ValueClass::int64Class: return createHeldOutput<int64NDArray, octave_int64>(output, dims);
        case ValueClass::uint64Class: return createHeldOutput<uint64NDArray, octave_uint64>(output, dims);
        case ValueClass::logicalClass: return createHeldOutput<boolNDArray, bool>(output, dims);
        default: return nullptr;  // no module creates one
    }
}

class OctaveCall {
public:
    OctaveCall(const char* module, const octave_value_list& args, int nargout)
        : module_(module), args_(args), nargout_(nargout) {}

    // Complex elements are interleaved pairs and move as one.
    static constexpr bool interleavesComplex = true;
    static constexpr std::size_t largestElementCount = largestCountOf<octave_idx_type>();
    static constexpr int maxOutputs = 2;

    const char* module() const { return module_; }
    int inputCount() const { return static_cast<int>(args_.length()); }
    int outputCount() const { return nargout_; }

    ArrayFacts inputFacts(int k) const {
        const octave_value& value = args_(k);
        return {valueClassOf(value), value.issparse(), value.iscomplex()};
    }
    void inputClassName(int k, char* name, std::size_t size) const {
        std::snprintf(name, size, "%s", args_(k).class_name().c_str());
    }
    ArrayData inputData(int k) { return {dataOf(held_, args_(k)), nullptr}; }
    Shape inputShape(int k) const {
        const dim_vector dims = args_(k).dims();
        const auto count = static_cast<int>(dims.ndims());
        Shape shape{{}, count};
        for (int d = 0; d < count; ++d) shape.add(d, static_cast<std::size_t>(dims(d)));
        return shape;
    }
    bool inputIsChar(int k) const { return args_(k).is_string(); }
    bool inputText(int k, char* text, std::size_t size) const {
        const octave_value& value = args_(k);
        if (!value.is_string() || value.ndims() != 2 || value.rows() != 1) return false;
        const std::string characters = value.string_value();
        if (characters.size() >= size || characters.find('\0') != std::string::npos) return false;
        std::memcpy(text, characters.c_str(), characters.size() + 1);
        return true;
    }
    OutputArrays createOutput(ValueClass valueClass, bool complex, const Shape& shape) {
        return createOutputAt(0, valueClass, complex, shape);
    }
    OutputArrays createOutputAt(int slot, ValueClass valueClass, bool complex, const Shape& shape) {
        dim_vector dims = dim_vector::alloc(shape.count);
        for (int d = 0; d < shape.count; ++d) dims(d) = static_cast<octave_idx_type>(shape.extent[d]);
        void* data = createOutputOf(outputs_[static_cast<std::size_t>(slot)], valueClass, complex, dims);
        return {data, nullptr, data != nullptr};
    }

    [[noreturn]] void raise(const char* identifier, const char* message) const {
        error_with_id(identifier, "%s: %s", module_, message);
        std::abort();
    }

    // Made only once the output is filled: an octave_value may turn a 1-by-1
    // array into a scalar at once and free the array.
    octave_value_list result() const {
        octave_value_list values;
        for (const auto& output : outputs_) {
            if (!output) break;
            values.append(output->value());
        }
        return values;
    }

private:
    const char* module_;
    const octave_value_list& args_;
    int nargout_;
    // The inputs whose data was asked for, kept where Octave keeps them.
    std::vector<std::unique_ptr<HeldArray>> held_;
    // The outputs, in order; a module creates them from the first on.
    std::unique_ptr<HeldOutput> outputs_[maxOutputs];
};

}  // namespace tripack

#define TRIPACK_MODULE(name, gateway)                     \
    DEFUN_DLD(name, args, nargout, tripack::help::name) { \
        tripack::OctaveCall call(#name, args, nargout);   \
        gateway(call);                                    \
        return call.result();                             \
    }

#endif  // TRIPACK_OCTAVE_BINDING_H
