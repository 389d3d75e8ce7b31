// A stand-in for the host's array library, for unit tests of the gateways.
//
// Arrays live in exactly sized heap buffers, so a read or write past an
// array's data is caught by AddressSanitizer. Arrays can also be made with a
// shape and no data, to show that large inputs are refused before they are
// read. Every host call is recorded, host errors are thrown as MexError, and
// a use of the host that a real one would not allow throws HostMisuse.
#ifndef TRIPACK_TEST_HOST_H
#define TRIPACK_TEST_HOST_H

#include "mex.h"

#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace testhost {

struct MexError : std::runtime_error {
    MexError(std::string id, const std::string& message) : std::runtime_error(message), identifier(std::move(id)) {}
    std::string identifier;
};

struct HostMisuse : std::logic_error {
    using std::logic_error::logic_error;
};

struct Call {
    std::string function;
    const mxArray* array;                // the array passed, or the one created
    std::vector<std::size_t> arguments;  // sizes, class and complexity of a creation
};

// A dense array of `rows * columns` elements; new elements are zero.
mxArray* makeArray(mxClassID classId, std::size_t rows, std::size_t columns, bool complex = false);
// An array that reports its shape but holds no data: its data address points
// at a page that faults on any read.
mxArray* makeShapeOnly(mxClassID classId, std::size_t rows, std::size_t columns);
mxArray* makeSparse(mxClassID classId, std::size_t rows, std::size_t columns);
// The same of any number of dimensions; trailing extents of 1 are dropped.
mxArray* makeArrayOfShape(mxClassID classId, const std::vector<std::size_t>& dimensions, bool complex = false);
mxArray* makeShapeOnlyOfShape(mxClassID classId, const std::vector<std::size_t>& dimensions);
// A 1-by-N char row.
mxArray* makeText(const std::string& text);

void* realData(const mxArray* array);
void* imaginaryData(const mxArray* array);
std::size_t rowsOf(const mxArray* array);
std::size_t columnsOf(const mxArray* array);
std::vector<std::size_t> dimensionsOf(const mxArray* array);
mxClassID classOf(const mxArray* array);
// Bytes of one element of a numeric class (of one part, for complex arrays);
// 0 for classes without numeric data.
std::size_t elementSize(mxClassID classId);
bool isComplex(const mxArray* array);

// Byte that fills every array the gateway creates, so unwritten elements show.
inline constexpr unsigned char createdFill = 0xA5;

template <typename Element>
std::vector<Element> elementsOf(const mxArray* array) {
    std::vector<Element> elements(rowsOf(array) * columnsOf(array));
    if (!elements.empty()) {
        std::memcpy(elements.data(), realData(array), elements.size() * sizeof(Element));
    }
    return elements;
}

template <typename Element>
mxArray* makeFilled(mxClassID classId, std::size_t rows, std::size_t columns, const std::vector<Element>& elements) {
    if (elements.size() != rows * columns) throw std::invalid_argument("element count");
    mxArray* array = makeArray(classId, rows, columns);
    if (!elements.empty()) {
        std::memcpy(realData(array), elements.data(), elements.size() * sizeof(Element));
    }
    return array;
}

// The next array creation returns a null handle, as a host out of memory may.
void failNextCreation();
const std::vector<Call>& calls();
// Frees every array and clears the record.
void reset();

using Gateway = void (*)(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

// Calls `gateway` as the host does. The host checks that the gateway stores
// its output in the first slot before reading its data, and that it leaves
// every other slot alone. Returns the first output slot.
mxArray* callGateway(Gateway gateway, const std::vector<const mxArray*>& inputs, int nlhs = 1);

// The same for a gateway of several outputs: every slot up to nlhs is its
// to set. Returns the slots.
std::vector<mxArray*> callGatewayOutputs(Gateway gateway, const std::vector<const mxArray*>& inputs, int nlhs);

// The identifier the call raised, or "" when it raised none.
std::string errorIdOf(Gateway gateway, const std::vector<const mxArray*>& inputs, int nlhs = 1);

}  // namespace testhost

#endif  // TRIPACK_TEST_HOST_H
