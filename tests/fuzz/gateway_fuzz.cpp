// Drives every gateway through the test host with inputs decoded from the
// fuzzer's bytes. Each call must either raise an identifier of the called
// module from the closed list, or return exactly what the plain reference
// below computes. Built with AddressSanitizer and UBSan, so any access past
// an array's data ends the run too.
#include "error_ids.h"
#include "precisions.h"
#include "test_host.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Reads the fuzzer's bytes front to back; past the end it yields zeros.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t byte() { return position_ < size_ ? data_[position_++] : 0; }
    std::uint32_t word() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value = (value << 8) | byte();
        return value;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

[[noreturn]] void finding(const std::string& what) {
    std::fprintf(stderr, "finding: %s\n", what.c_str());
    std::abort();
}

// An identifier of the module with a mnemonic its direction may raise.
bool isModuleIdentifier(const std::string& identifier, const std::string& module) {
    const bool packing = module.rfind("tripack", 0) == 0;
    const unsigned raiser = packing ? tripack::raisedBy::fixedPacking : tripack::raisedBy::fixedUnpacking;
    for (const tripack::Mnemonic& mnemonic : tripack::allMnemonics) {
        if (tripack::mayRaise(mnemonic, raiser) && identifier == module + ":" + mnemonic.name) return true;
    }
    return false;
}

// Shapes worth reaching: small ones, and the edges of every limit.
std::size_t decodeExtent(ByteReader& bytes) {
    const std::uint8_t selector = bytes.byte();
    static const std::size_t edges[] = {46339, 46340, 46341, (1u << 30) - 1, 1u << 30, 1ull << 33};
    if (selector < 240) return selector % 24;
    return edges[selector % 6];
}

struct Decoded {
    int gateway;
    int nlhs;
    int nrhs;
    mxClassID classId;
    std::size_t rows, columns;
    bool complex, sparse, failCreation;
};

Decoded decode(ByteReader& bytes) {
    Decoded d{};
    d.gateway = bytes.byte() % 4;
    d.nlhs = bytes.byte() % 3;
    d.nrhs = bytes.byte() % 3;
    const std::uint8_t classByte = bytes.byte();
    // Mostly the classes the modules take, so that the copies get exercised.
    d.classId = classByte < 96 ? mxSINGLE_CLASS
                : classByte < 192 ? mxDOUBLE_CLASS
                                  : static_cast<mxClassID>(classByte % (mxFUNCTION_CLASS + 1));
    d.rows = decodeExtent(bytes);
    d.columns = decodeExtent(bytes);
    const std::uint8_t flags = bytes.byte();
    d.complex = flags & 1;
    d.sparse = (flags & 0x0E) == 0x0E;
    d.failCreation = (flags & 0x70) == 0x70;
    return d;
}

std::size_t elementSizeOf(mxClassID classId) {
    return classId == mxSINGLE_CLASS ? 4 : classId == mxDOUBLE_CLASS ? 8 : 0;
}

// Larger shapes hold no data: a gateway may only refuse them. Those it must
// take are left to the largest-order test.
const std::size_t largestStoredElements = 1u << 22;

bool storesData(const Decoded& d) {
    if (d.sparse) return false;
    return d.rows == 0 || d.columns <= largestStoredElements / d.rows;
}

mxArray* makeInput(const Decoded& d, ByteReader& bytes) {
    if (d.sparse) return testhost::makeSparse(d.classId, d.rows, d.columns);
    const std::size_t count = d.rows * d.columns;
    if (!storesData(d)) return testhost::makeShapeOnly(d.classId, d.rows, d.columns);
    mxArray* array = testhost::makeArray(d.classId, d.rows, d.columns, d.complex);
    const std::size_t bytesPerElement = elementSizeOf(d.classId);
    auto* data = static_cast<unsigned char*>(testhost::realData(array));
    for (std::size_t i = 0; i < count * bytesPerElement; ++i) data[i] = bytes.byte();
    return array;
}

// What the module must do, written plainly: the shape it accepts and the
// element each output position takes from the input.
struct Expected {
    bool accepted;
    std::size_t rows, columns;
    std::vector<std::size_t> sourceOf;  // input position of each output element
};

std::int64_t isqrt(std::int64_t value) {
    std::int64_t root = 0;
    while ((root + 1) * (root + 1) <= value) ++root;
    return root;
}

Expected reference(const Decoded& d, bool pack, mxClassID own) {
    Expected e{false, 0, 0, {}};
    if (d.nrhs < 1 || d.nlhs > 1 || d.sparse || d.classId != own || d.failCreation) return e;
    if (pack) {
        if (d.rows > 46340 || d.columns < d.rows) return e;
        const std::size_t n = d.rows;
        e = {true, n * (n + 1) / 2, 1, {}};
        if (!storesData(d)) return e;  // never called: shape and verdict suffice
        for (std::size_t j = 0; j < n; ++j) {
            for (std::size_t k = 0; k <= j; ++k) e.sourceOf.push_back(k + j * n);
        }
        return e;
    }
    if (d.rows >= (1u << 30)) return e;
    const auto n = static_cast<std::size_t>(isqrt(2 * static_cast<std::int64_t>(d.rows)));
    if (d.rows * d.columns < n * (n + 1) / 2) return e;
    e = {true, n, n, {}};
    if (!storesData(d)) return e;
    e.sourceOf.resize(n * n);
    for (std::size_t c = 0; c < n; ++c) {
        for (std::size_t r = 0; r < n; ++r) {
            const std::size_t upper = r <= c ? r : c, lower = r <= c ? c : r;
            e.sourceOf[r + c * n] = lower * (lower + 1) / 2 + upper;
        }
    }
    return e;
}

template <typename Precision>
void check(const Decoded& d, ByteReader& bytes, bool pack) {
    const std::string module = pack ? Precision::packName : Precision::unpackName;
    const Expected expected = reference(d, pack, Precision::classId);
    Decoded creating = d;
    creating.failCreation = false;
    if (!storesData(d) && reference(creating, pack, Precision::classId).accepted) return;
    mxArray* input = makeInput(d, bytes);
    std::vector<const mxArray*> inputs;
    for (int i = 0; i < d.nrhs; ++i) inputs.push_back(input);
    if (d.failCreation) testhost::failNextCreation();

    mxArray* output = nullptr;
    try {
        output = testhost::callGateway(pack ? Precision::pack : Precision::unpack, inputs, d.nlhs);
    } catch (const testhost::MexError& error) {
        if (!isModuleIdentifier(error.identifier, module)) finding(module + " raised " + error.identifier);
        if (expected.accepted) finding(module + " refused an input it must take: " + error.identifier);
        return;
    } catch (const testhost::HostMisuse& misuse) {
        finding(module + " misused the host: " + misuse.what());
    }
    if (!expected.accepted) finding(module + " took an input it must refuse");
    if (testhost::classOf(output) != Precision::classId || testhost::isComplex(output) ||
        testhost::rowsOf(output) != expected.rows || testhost::columnsOf(output) != expected.columns) {
        finding(module + " returned the wrong shape or class");
    }
    const std::size_t size = sizeof(typename Precision::Element);
    const auto* in = static_cast<const unsigned char*>(testhost::realData(input));
    const auto* out = static_cast<const unsigned char*>(testhost::realData(output));
    for (std::size_t i = 0; i < expected.sourceOf.size(); ++i) {
        if (std::memcmp(out + i * size, in + expected.sourceOf[i] * size, size) != 0) {
            finding(module + " changed or misplaced element " + std::to_string(i));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    testhost::reset();
    ByteReader bytes(data, size);
    const Decoded d = decode(bytes);
    switch (d.gateway) {
        case 0: check<precisions::Single>(d, bytes, true); break;
        case 1: check<precisions::Double>(d, bytes, true); break;
        case 2: check<precisions::Single>(d, bytes, false); break;
        default: check<precisions::Double>(d, bytes, false); break;
    }
    testhost::reset();
    return 0;
}
