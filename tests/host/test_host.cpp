/*
 * Implements the host's array functions over ordinary heap memory, together with the helpers that
 * tests use to build arrays and to call a gateway. The helpers and the creation functions register
 * arrays in one shared state, and a handle is the address of a registered array, looked up again
 * on each use. A gateway runs through callGatewayOutputs, which points that state at the output
 * slots for the length of the call, so that data reads can be checked against them. Host entry
 * points record themselves before they validate anything. Handles stay usable until reset()
 * replaces the state.
 */
#include "test_host.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#endif

// For registered arrays `rows` equals the first extent and `columns` the product of the others. A
// non-null `imaginary` is what marks an array as complex, and a shape-only array has neither
// buffer.
struct mxArray_tag {
    mxClassID classId = mxUNKNOWN_CLASS;
    std::size_t rows = 0;
    std::size_t columns = 0;
    std::vector<std::size_t> dimensions;
    bool sparse = false;
    bool shapeOnly = false;
    // Set by create() and cleared once a gateway call returns the array in a slot; while it is
    // set, data reads during a gateway call are checked against the slots.
    bool createdByGateway = false;
    std::unique_ptr<unsigned char[]> real;
    std::unique_ptr<unsigned char[]> imaginary;
};

namespace testhost {

// The zero result doubles as a test: mxCreateNumericArray and mxGetData refuse classes whose size
// is 0.
std::size_t elementSize(mxClassID classId) {
    switch (classId) {
        case mxDOUBLE_CLASS:
        case mxINT64_CLASS:
        case mxUINT64_CLASS: return 8;
        case mxSINGLE_CLASS:
        case mxINT32_CLASS:
        case mxUINT32_CLASS: return 4;
        case mxINT16_CLASS:
        case mxUINT16_CLASS:
        case mxCHAR_CLASS: return 2;
        case mxINT8_CLASS:
        case mxUINT8_CLASS:
        case mxLOGICAL_CLASS: return 1;
        default: return 0;
    }
}

namespace {

struct HostState {
    // Owned through pointers, so an array's address, which is its handle, stays the same when this
    // vector grows.
    std::vector<std::unique_ptr<mxArray_tag>> arrays;
    std::vector<Call> calls;
    // Borrowed from a local vector of callGatewayOutputs, and null whenever no gateway is running.
    mxArray** watchedSlots = nullptr;
    std::size_t watchedSlotCount = 0;
    bool failNextCreation = false;
};

HostState& state() {
    static HostState host;
    return host;
}

// `array` is kept as a plain address and never read through, so null and unknown handles can be
// recorded too.
void record(const char* function, const mxArray* array, std::vector<std::size_t> arguments = {}) {
    state().calls.push_back(Call{function, array, std::move(arguments)});
}

// Exactly sized, so the sanitizer flags the first byte past the end.
std::unique_ptr<unsigned char[]> buffer(std::size_t bytes, unsigned char fill) {
    // A size of 0 still yields a non-null pointer, so an empty complex array keeps its imaginary
    // part and still reports itself as complex.
    std::unique_ptr<unsigned char[]> data(new unsigned char[bytes]);
    std::memset(data.get(), fill, bytes);
    return data;
}

// The data address of a shape-only array: a page that faults on any access,
// so a gateway may fetch the address but never read through it.
void* inaccessiblePage() {
    // Mapped on the first call and then shared by all shape-only arrays, so their data addresses
    // are equal and say nothing about which array they came from.
    static void* const page = [] {
#if defined(_WIN32)
        return VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
#else
        return mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
#endif
    }();
    return page;
}

mxArray_tag* adopt(std::unique_ptr<mxArray_tag> array) {
    state().arrays.push_back(std::move(array));
    return state().arrays.back().get();
}

mxArray* makeDense(mxClassID classId, std::size_t rows, std::size_t columns, bool complex, unsigned char fill) {
    auto array = std::make_unique<mxArray_tag>();
    array->classId = classId;
    array->rows = rows;
    array->columns = columns;
    array->dimensions = {rows, columns};
    // Bytes of one part: 3 by 2 doubles take 3 * 2 * 8 = 48, and a complex array gets a second
    // buffer of the same size.
    const std::size_t bytes = rows * columns * elementSize(classId);
    array->real = buffer(bytes, fill);
    if (complex) array->imaginary = buffer(bytes, fill);
    return adopt(std::move(array));
}

// Compares addresses without reading through the handle, so a pointer that was never registered,
// such as the sentinel slot, ends in HostMisuse instead of a stray read.
const mxArray_tag& known(const mxArray* array) {
    if (array == nullptr) throw HostMisuse("host call on a null array");
    for (const auto& owned : state().arrays) {
        if (owned.get() == array) return *owned;
    }
    throw HostMisuse("host call on an array the host does not know");
}

// Trailing extents of 1 are dropped, as the host drops them, down to two.
std::vector<std::size_t> hostDimensions(std::vector<std::size_t> dimensions) {
    while (dimensions.size() > 2 && dimensions.back() == 1) dimensions.pop_back();
    while (dimensions.size() < 2) dimensions.push_back(dimensions.empty() ? 0 : 1);
    // {4, 3, 1, 1} becomes {4, 3}, {5} becomes {5, 1}, and an empty list becomes {0, 1}, so
    // callers can rely on at least two extents.
    return dimensions;
}

mxArray* makeDenseOfShape(mxClassID classId, const std::vector<std::size_t>& dimensions, bool complex,
                          unsigned char fill) {
    const std::vector<std::size_t> kept = hostDimensions(dimensions);
    std::size_t columns = 1;
    // Folds the extents after the first into the column count: {2, 3, 4} is stored as 2 rows and
    // 12 columns.
    for (std::size_t d = 1; d < kept.size(); ++d) columns *= kept[d];
    mxArray* array = makeDense(classId, kept[0], columns, complex, fill);
    // Replaces the two-element shape that makeDense set, {2, 12} in that example, with the full
    // list.
    array->dimensions = kept;
    return array;
}

// The host reads an output's data only after the gateway stored it in an
// output slot.
void requireStoredIfOutput(const mxArray_tag& target, const mxArray* array) {
    mxArray** slots = state().watchedSlots;
    // Inputs, and reads made by a test outside a gateway call, are not restricted.
    if (!target.createdByGateway || slots == nullptr) return;
    for (std::size_t slot = 0; slot < state().watchedSlotCount; ++slot) {
        if (slots[slot] == array) return;
    }
    throw HostMisuse("read an output's data before storing it in an output slot");
}

mxArray* create(const char* function, const std::vector<std::size_t>& dimensions, mxClassID classId,
                mxComplexity complexity, std::vector<std::size_t> arguments) {
    if (state().failNextCreation) {
        // Cleared before returning, so one request fails exactly one creation; the failed attempt
        // is still recorded, with a null array.
        state().failNextCreation = false;
        record(function, nullptr, std::move(arguments));
        return nullptr;
    }
    mxArray* array = makeDenseOfShape(classId, dimensions, complexity == mxCOMPLEX, createdFill);
    array->createdByGateway = true;
    record(function, array, std::move(arguments));
    return array;
}

}  // namespace

mxArray* makeArray(mxClassID classId, std::size_t rows, std::size_t columns, bool complex) {
    return makeDense(classId, rows, columns, complex, 0);
}

mxArray* makeShapeOnly(mxClassID classId, std::size_t rows, std::size_t columns) {
    return makeShapeOnlyOfShape(classId, {rows, columns});
}

mxArray* makeArrayOfShape(mxClassID classId, const std::vector<std::size_t>& dimensions, bool complex) {
    return makeDenseOfShape(classId, dimensions, complex, 0);
}

// Allocates no element storage, so the extents may describe an array far larger than memory. Both
// buffers stay null, and mxGetData hands out the inaccessible page instead.
mxArray* makeShapeOnlyOfShape(mxClassID classId, const std::vector<std::size_t>& dimensions) {
    auto array = std::make_unique<mxArray_tag>();
    array->classId = classId;
    array->dimensions = hostDimensions(dimensions);
    array->rows = array->dimensions[0];
    array->columns = 1;
    for (std::size_t d = 1; d < array->dimensions.size(); ++d) array->columns *= array->dimensions[d];
    array->shapeOnly = true;
    return adopt(std::move(array));
}

mxArray* makeText(const std::string& text) {
    mxArray* array = makeDense(mxCHAR_CLASS, 1, text.size(), false, 0);
    auto* characters = static_cast<std::uint16_t*>(static_cast<void*>(array->real.get()));
    // Going through unsigned char keeps bytes above 127 from being sign-extended: 0xE9 is stored
    // as 0x00E9, not as 0xFFE9, which mxGetString would reject.
    for (std::size_t k = 0; k < text.size(); ++k) characters[k] = static_cast<unsigned char>(text[k]);
    return array;
}

// Built on a shape-only array, so a gateway that reads the data of a sparse input faults at once.
mxArray* makeSparse(mxClassID classId, std::size_t rows, std::size_t columns) {
    mxArray* array = makeShapeOnly(classId, rows, columns);
    array->sparse = true;
    return array;
}

// These accessors are for the tests themselves: they check the handle but record nothing, so
// inspecting a result does not alter calls(). For a shape-only array this returns null, not the
// faulting page.
void* realData(const mxArray* array) { return known(array).real.get(); }
void* imaginaryData(const mxArray* array) { return known(array).imaginary.get(); }
std::size_t rowsOf(const mxArray* array) { return known(array).rows; }
std::size_t columnsOf(const mxArray* array) { return known(array).columns; }
std::vector<std::size_t> dimensionsOf(const mxArray* array) { return known(array).dimensions; }
mxClassID classOf(const mxArray* array) { return known(array).classId; }
bool isComplex(const mxArray* array) { return known(array).imaginary != nullptr; }

void failNextCreation() { state().failNextCreation = true; }
// Refers to the live record, which grows with later host calls and is emptied by reset(); copy it
// to compare before and after.
const std::vector<Call>& calls() { return state().calls; }

// Also drops a pending failNextCreation(). Every handle made earlier dangles afterwards, so a test
// must not keep one across this call.
void reset() { state() = HostState{}; }

std::vector<mxArray*> callGatewayOutputs(Gateway gateway, const std::vector<const mxArray*>& inputs, int nlhs) {
    // The host always passes at least one output slot; a sentinel after the
    // requested ones shows any write beyond them.
    const std::size_t slotCount = static_cast<std::size_t>(nlhs < 1 ? 1 : nlhs);
    // With nlhs 0 there is one real slot and the sentinel sits at index 1; with nlhs 3 it sits at
    // index 3. Slots start out null, so one the gateway did not set can be recognised.
    std::vector<mxArray*> slots(slotCount + 1, nullptr);
    mxArray sentinel;
    slots[slotCount] = &sentinel;
    // The gateway's signature takes a pointer to modifiable handles, which the const `inputs`
    // cannot supply, hence the copy.
    std::vector<const mxArray*> arguments = inputs;
    state().watchedSlots = slots.data();
    state().watchedSlotCount = slotCount;
    // A destructor does this because gateways leave by exception when they raise an error;
    // otherwise the state would keep pointing into the destroyed `slots`.
    struct Unwatch {
        ~Unwatch() {
            state().watchedSlots = nullptr;
            state().watchedSlotCount = 0;
        }
    } unwatch;
    gateway(nlhs, slots.data(), static_cast<int>(inputs.size()), arguments.empty() ? nullptr : arguments.data());
    if (slots[slotCount] != &sentinel) throw HostMisuse("gateway wrote past its output slots");
    // Removes the sentinel, whose storage ends with this function, leaving one entry per real
    // slot.
    slots.pop_back();
    // Handed to the caller, the outputs are inputs like any other.
    for (auto& owned : state().arrays) {
        for (mxArray* output : slots) {
            // An array the gateway created but did not return keeps its mark.
            if (owned.get() == output) owned->createdByGateway = false;
        }
    }
    return slots;
}

// Only the first slot may be set, even when nlhs asks for more. The result is null if the gateway
// set nothing.
mxArray* callGateway(Gateway gateway, const std::vector<const mxArray*>& inputs, int nlhs) {
    const std::vector<mxArray*> slots = callGatewayOutputs(gateway, inputs, nlhs);
    for (std::size_t slot = 1; slot < slots.size(); ++slot) {
        if (slots[slot] != nullptr) throw HostMisuse("gateway set an output slot after the first");
    }
    return slots[0];
}

std::string errorIdOf(Gateway gateway, const std::vector<const mxArray*>& inputs, int nlhs) {
    try {
        callGateway(gateway, inputs, nlhs);
    } catch (const MexError& error) {
        return error.identifier;
    }
    return "";
}

}  // namespace testhost

using testhost::HostMisuse;

std::size_t mxGetM(const mxArray* array) {
    // Recorded ahead of the lookup, here and in the functions below, so a call that throws for a
    // bad handle still appears in calls().
    testhost::record("mxGetM", array);
    return testhost::known(array).rows;
}

std::size_t mxGetN(const mxArray* array) {
    testhost::record("mxGetN", array);
    return testhost::known(array).columns;
}

bool mxIsSparse(const mxArray* array) {
    testhost::record("mxIsSparse", array);
    return testhost::known(array).sparse;
}

mxClassID mxGetClassID(const mxArray* array) {
    testhost::record("mxGetClassID", array);
    return testhost::known(array).classId;
}

const char* mxGetClassName(const mxArray* array) {
    testhost::record("mxGetClassName", array);
    switch (testhost::known(array).classId) {
        case mxCELL_CLASS: return "cell";
        case mxSTRUCT_CLASS: return "struct";
        case mxLOGICAL_CLASS: return "logical";
        case mxCHAR_CLASS: return "char";
        case mxDOUBLE_CLASS: return "double";
        case mxSINGLE_CLASS: return "single";
        case mxINT8_CLASS: return "int8";
        case mxUINT8_CLASS: return "uint8";
        case mxINT16_CLASS: return "int16";
        case mxUINT16_CLASS: return "uint16";
        case mxINT32_CLASS: return "int32";
        case mxUINT32_CLASS: return "uint32";
        case mxINT64_CLASS: return "int64";
        case mxUINT64_CLASS: return "uint64";
        case mxFUNCTION_CLASS: return "function_handle";
        // Reached for the void and unknown classes. All results are string literals, so they
        // outlive the array.
        default: return "unknown";
    }
}

mxArray* mxCreateNumericArray(mwSize dimensionCount, const mwSize* dimensions, mxClassID classId,
                              mxComplexity complexity) {
    // Logical and char are named explicitly because their element size is not 0, so the size test
    // alone would let them through.
    if (classId == mxLOGICAL_CLASS || testhost::elementSize(classId) == 0 || classId == mxCHAR_CLASS) {
        throw HostMisuse("created a numeric array of a class that is not numeric");
    }
    std::vector<std::size_t> extents(dimensions, dimensions + dimensionCount);
    std::vector<std::size_t> arguments = extents;
    // The record holds the extents as passed, then class and complexity: a real 3 by 2 single
    // array gives {3, 2, 7, 0}.
    arguments.push_back(static_cast<std::size_t>(classId));
    arguments.push_back(static_cast<std::size_t>(complexity));
    return testhost::create("mxCreateNumericArray", extents, classId, complexity, std::move(arguments));
}

mxArray* mxCreateLogicalArray(mwSize dimensionCount, const mwSize* dimensions) {
    std::vector<std::size_t> extents(dimensions, dimensions + dimensionCount);
    return testhost::create("mxCreateLogicalArray", extents, mxLOGICAL_CLASS, mxREAL, extents);
}

void* mxGetData(const mxArray* array) {
    testhost::record("mxGetData", array);
    const mxArray_tag& target = testhost::known(array);
    if (testhost::elementSize(target.classId) == 0) {
        throw HostMisuse("read the data of an array that has no numeric data");
    }
    // Comes before the shape-only case, so the order of storing and reading is checked first.
    testhost::requireStoredIfOutput(target, array);
    if (target.shapeOnly) return testhost::inaccessiblePage();
    return target.real.get();
}

void* mxGetImagData(const mxArray* array) {
    testhost::record("mxGetImagData", array);
    const mxArray_tag& target = testhost::known(array);
    testhost::requireStoredIfOutput(target, array);
    if (target.shapeOnly && target.imaginary != nullptr) return testhost::inaccessiblePage();
    // Null for an array without an imaginary part.
    return target.imaginary.get();
}

bool mxIsComplex(const mxArray* array) {
    testhost::record("mxIsComplex", array);
    return testhost::known(array).imaginary != nullptr;
}

bool mxIsChar(const mxArray* array) {
    testhost::record("mxIsChar", array);
    return testhost::known(array).classId == mxCHAR_CLASS;
}

mwSize mxGetNumberOfDimensions(const mxArray* array) {
    testhost::record("mxGetNumberOfDimensions", array);
    return testhost::known(array).dimensions.size();
}

const mwSize* mxGetDimensions(const mxArray* array) {
    testhost::record("mxGetDimensions", array);
    // Points into the array's own storage, so it stays valid until reset() frees the array.
    return testhost::known(array).dimensions.data();
}

// Copies a char array's characters and a terminating zero into `text`: 0
// when all of them fit, 1 when they do not, when one is past 255 or when
// the array is not char.
int mxGetString(const mxArray* array, char* text, mwSize size) {
    testhost::record("mxGetString", array);
    const mxArray_tag& target = testhost::known(array);
    // A size of 0 has to be turned away here, since `size - 1` below would wrap around to a huge
    // count.
    if (target.classId != mxCHAR_CLASS || size == 0) return 1;
    const std::size_t count = target.rows * target.columns;
    const auto* characters = static_cast<const std::uint16_t*>(static_cast<const void*>(target.real.get()));
    // Leaves room for the terminator: five characters into a size of 4 copy three, put the zero at
    // text[3] and return 1.
    const std::size_t copied = count < size - 1 ? count : size - 1;
    for (std::size_t k = 0; k < copied; ++k) {
        if (characters[k] > 0xFF) return 1;  // no char holds it
        text[k] = static_cast<char>(characters[k]);
    }
    text[copied] = '\0';
    return copied == count ? 0 : 1;
}

void mexErrMsgIdAndTxt(const char* identifier, const char* format, ...) {
    char message[1024];
    va_list values;
    va_start(values, format);
    // Bounded by the buffer, so a longer message is cut to 1023 characters and a terminating zero.
    std::vsnprintf(message, sizeof message, format, values);
    va_end(values);
    testhost::record("mexErrMsgIdAndTxt", nullptr);
    // Throwing ends the gateway at this point, as the host's error call does not return to its
    // caller; the exception keeps its own copies of both strings, so the local buffer may go.
    throw testhost::MexError(identifier, message);
}
