// Drives every gateway through the test host with inputs decoded from the
// fuzzer's bytes. Each call must either raise an identifier of the called
// module from the closed list, or return exactly what the plain reference
// below computes. Built with AddressSanitizer and UBSan, so any access past
// an array's data ends the run too.
//
// The first byte picks the gateway: tripack32, tripack64, triunpack32,
// triunpack64, then the general functions tripack and triunpack, whose calls
// take any class, shape and options; for them the reference also names the
// one refusal due, in the order the gateways check.
#include "gateway/error_ids.h"
#include "precisions.h"
#include "test_host.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

void tripackGateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
void triunpackGateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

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

// The call being checked, in words, for the report of a finding.
std::string& callInWords() {
    static std::string words;
    return words;
}

[[noreturn]] void finding(const std::string& what) {
    std::fprintf(stderr, "finding: %s\n", what.c_str());
    if (!callInWords().empty()) std::fprintf(stderr, "call: %s\n", callInWords().c_str());
    std::abort();
}

// An identifier of the module with a mnemonic the module may raise.
bool isModuleIdentifier(const std::string& identifier, const std::string& module, unsigned raiser) {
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

Decoded decode(ByteReader& bytes, int gateway) {
    Decoded d{};
    d.gateway = gateway;
    d.nlhs = bytes.byte() % 3;
    d.nrhs = bytes.byte() % 3;
    const std::uint8_t classByte = bytes.byte();
    // Mostly the classes the modules take, so that the copies get exercised.
    d.classId = classByte < 96    ? mxSINGLE_CLASS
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
        const unsigned raiser = pack ? tripack::raisedBy::widthNamedPacking : tripack::raisedBy::widthNamedUnpacking;
        if (!isModuleIdentifier(error.identifier, module, raiser)) finding(module + " raised " + error.identifier);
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

// ---------------------------------------------------------------------------
// The general gateways, tripack and triunpack: every class, any shape, the
// options and the diagonal's value.

enum class GeneralGateway { pack, unpack };

constexpr std::uint64_t triangular(std::uint64_t n) { return n % 2 == 0 ? n / 2 * (n + 1) : (n + 1) / 2 * n; }

// Small extents for arrays with data, and the edges of every limit: the
// largest orders whose squares fit 32 bits, the packed lengths of orders
// whose full pages do or do not fit a size_t, and the largest extents.
std::size_t decodeGeneralExtent(ByteReader& bytes) {
    constexpr std::uint64_t one = 1;
    static const std::uint64_t edges[] = {46339,
                                          46340,
                                          46341,
                                          (one << 30) - 1,
                                          one << 30,
                                          (one << 30) + 1,
                                          one << 31,
                                          (one << 32) - 1,
                                          one << 32,
                                          (one << 32) + 1,
                                          one << 33,
                                          one << 62,
                                          one << 63,
                                          ~std::uint64_t{0},
                                          triangular(46340),
                                          triangular(one << 16),
                                          triangular(one << 16) - 1,
                                          triangular(one << 31),
                                          triangular(one << 31) + 1,
                                          triangular((one << 31) - 1),
                                          triangular((one << 32) - 1),
                                          triangular(one << 32),
                                          triangular((one << 32) + 1),
                                          triangular(6074000999),
                                          triangular(6074000999) + 1,
                                          3037000499,
                                          3037000500,
                                          triangular(3037000499),
                                          triangular(3037000500),
                                          triangular(one << 28),
                                          (one << 61) + 1,
                                          2};
    const std::uint8_t selector = bytes.byte();
    if (selector < 224) return selector % 24;
    return static_cast<std::size_t>(edges[selector - 224]);
}

const mxClassID generalClasses[] = {mxDOUBLE_CLASS,  mxSINGLE_CLASS, mxINT8_CLASS,   mxUINT8_CLASS,  mxINT16_CLASS,
                                    mxUINT16_CLASS,  mxINT32_CLASS,  mxUINT32_CLASS, mxINT64_CLASS,  mxUINT64_CLASS,
                                    mxLOGICAL_CLASS, mxCHAR_CLASS,   mxCELL_CLASS,   mxSTRUCT_CLASS, mxFUNCTION_CLASS};

mxClassID decodeClass(ByteReader& bytes) {
    return generalClasses[bytes.byte() % (sizeof generalClasses / sizeof generalClasses[0])];
}

bool isNumericOrLogical(mxClassID classId) {
    switch (classId) {
        case mxDOUBLE_CLASS:
        case mxSINGLE_CLASS:
        case mxINT8_CLASS:
        case mxUINT8_CLASS:
        case mxINT16_CLASS:
        case mxUINT16_CLASS:
        case mxINT32_CLASS:
        case mxUINT32_CLASS:
        case mxINT64_CLASS:
        case mxUINT64_CLASS:
        case mxLOGICAL_CLASS: return true;
        default: return false;
    }
}

// The shape an array reports: trailing extents of 1 dropped, at least two.
std::vector<std::size_t> reportedShape(std::vector<std::size_t> extents) {
    while (extents.size() > 2 && extents.back() == 1) extents.pop_back();
    while (extents.size() < 2) extents.push_back(extents.empty() ? 0 : 1);
    return extents;
}

// The product, or false when it does not fit a size_t; any factor of 0
// makes it 0.
bool productFits(const std::vector<std::size_t>& factors, std::size_t& product) {
    product = 0;
    for (const std::size_t factor : factors) {
        if (factor == 0) return true;
    }
    product = 1;
    for (const std::size_t factor : factors) {
        if (__builtin_mul_overflow(product, factor, &product)) return false;
    }
    return true;
}

// Whether the extents other than 0 multiply to at most the largest signed
// index, which the host counts every array's extents in.
bool indexable(const std::vector<std::size_t>& extents) {
    std::size_t product = 1;
    for (const std::size_t extent : extents) {
        if (extent != 0 && __builtin_mul_overflow(product, extent, &product)) return false;
    }
    return product <= static_cast<std::size_t>(PTRDIFF_MAX);
}

// An input after the first, as the caller sees it.
struct FurtherInput {
    mxArray* array;
    mxClassID classId;
    std::vector<std::size_t> shape;
    bool complex, sparse;
    std::vector<std::uint16_t> characters;  // of char arrays
};

bool isText(const FurtherInput& input) {
    return input.classId == mxCHAR_CLASS && input.shape.size() == 2 && input.shape[0] == 1;
}

FurtherInput makeCharacters(const std::vector<std::uint16_t>& characters, std::size_t rows) {
    const std::size_t columns = rows == 0 ? 0 : characters.size() / rows;
    mxArray* array = testhost::makeArray(mxCHAR_CLASS, rows, columns);
    if (!characters.empty()) std::memcpy(testhost::realData(array), characters.data(), 2 * rows * columns);
    return {array, mxCHAR_CLASS, {rows, columns}, false, false, characters};
}

std::vector<std::uint16_t> charactersOf(const std::string& text) {
    return std::vector<std::uint16_t>(text.begin(), text.end());
}

const char* const optionNames[] = {"upper", "lower", "nodiag", "hermitian"};

// An option in lower case, upper case, capitalised, or mixed by the bits given.
std::string optionInCase(ByteReader& bytes) {
    std::string text = optionNames[bytes.byte() % 4];
    const std::uint8_t style = bytes.byte();
    for (std::size_t k = 0; k < text.size(); ++k) {
        const bool upper =
            style % 4 == 1 || (style % 4 == 2 && k == 0) || (style % 4 == 3 && ((style >> (k % 6 + 2)) & 1));
        if (upper) text[k] = static_cast<char>(text[k] - 'a' + 'A');
    }
    return text;
}

// Near misses of the options, and texts around the length an option can have.
std::string unknownText(ByteReader& bytes) {
    static const char* const misses[] = {"",     "u",    "up",       "uppers", "Lowe",   "no diag", "nodiagonal",
                                         "herm", "diag", "hermitia", "lowerr", " upper", "upper ",  "UPPERLOWER"};
    const std::uint8_t choice = bytes.byte();
    if (choice < 200) return misses[choice % (sizeof misses / sizeof misses[0])];
    // Long texts: an option followed by letters, from 14 to 17 characters, or 40.
    const std::size_t length = choice % 5 == 4 ? 40 : 14 + choice % 5;
    std::string text = optionNames[choice % 4];
    while (text.size() < length) text += 'x';
    return text;
}

// An option's characters with a change a byte-wide reading could miss: a
// character past 255, or a zero character and more after it.
std::vector<std::uint16_t> disguisedOption(ByteReader& bytes) {
    std::vector<std::uint16_t> characters = charactersOf(optionInCase(bytes));
    const std::uint8_t how = bytes.byte();
    const std::size_t at = bytes.byte() % characters.size();
    if (how % 3 == 0) characters[at] = static_cast<std::uint16_t>(characters[at] | ((bytes.byte() | 1u) << 8));
    if (how % 3 == 1) characters.insert(characters.end(), {0, 'x'});
    if (how % 3 == 2) {
        characters.resize(bytes.byte() % 8);
        for (std::uint16_t& character : characters)
            character = static_cast<std::uint16_t>(bytes.byte() << 8 | bytes.byte());
    }
    return characters;
}

void fillFromBytes(void* part, std::size_t count, ByteReader& bytes) {
    auto* data = static_cast<unsigned char*>(part);
    for (std::size_t k = 0; k < count; ++k) data[k] = bytes.byte();
}

// Every part of an array of `count` elements, from the input's bytes.
void fillParts(mxArray* array, std::size_t count, ByteReader& bytes) {
    const std::size_t bytesOfPart = count * testhost::elementSize(testhost::classOf(array));
    fillFromBytes(testhost::realData(array), bytesOfPart, bytes);
    if (testhost::isComplex(array)) fillFromBytes(testhost::imaginaryData(array), bytesOfPart, bytes);
}

// A value of any class, scalar or not, for the diagonal or as a stray input.
FurtherInput decodeValue(ByteReader& bytes) {
    const mxClassID classId = decodeClass(bytes);
    const std::uint8_t flags = bytes.byte();
    const bool complex = (flags & 1) && isNumericOrLogical(classId) && classId != mxLOGICAL_CLASS;
    // Past eight dimensions too, where a shape's last extents are easy to miss.
    static const std::vector<std::size_t> shapes[] = {{1, 1},
                                                      {1, 1},
                                                      {1, 1},
                                                      {1, 2},
                                                      {0, 0},
                                                      {2, 1},
                                                      {1, 1, 2},
                                                      {0, 1},
                                                      {1, 1, 1, 1, 1, 1, 1, 1, 2},
                                                      {1, 1, 1, 1, 1, 1, 1, 1, 0},
                                                      {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
                                                      {1, 1, 1, 1, 1, 1, 1, 2}};
    const std::vector<std::size_t>& shape = shapes[(flags >> 1) % 12];
    // Hosts hold sparse arrays of double and logical only.
    if ((flags & 0x30) == 0x30 && (classId == mxDOUBLE_CLASS || classId == mxLOGICAL_CLASS)) {
        return {testhost::makeSparse(classId, shape[0], shape[1]), classId, {shape[0], shape[1]}, false, true, {}};
    }
    mxArray* array = testhost::makeArrayOfShape(classId, shape, complex);
    std::size_t count = 0;
    productFits(shape, count);
    fillParts(array, count, bytes);
    return {array, classId, reportedShape(shape), complex, false, {}};
}

FurtherInput decodeFurtherInput(ByteReader& bytes) {
    switch (bytes.byte() % 8) {
        case 0:
        case 1: return makeCharacters(charactersOf(optionInCase(bytes)), 1);
        case 2: return makeCharacters(charactersOf(unknownText(bytes)), 1);
        case 3: return makeCharacters(disguisedOption(bytes), 1);
        case 4:
        case 5:
        case 6: return decodeValue(bytes);
        default: {
            // Text that is not one row: 2-by-3, or 0-by-0.
            const bool empty = bytes.byte() % 2 == 0;
            return makeCharacters(empty ? std::vector<std::uint16_t>{} : charactersOf("upperx"), empty ? 0 : 2);
        }
    }
}

struct GeneralCall {
    GeneralGateway gateway;
    int nlhs;
    bool hasFirst;
    mxClassID classId;
    bool complex, sparse, failCreation;
    std::vector<std::size_t> shape;  // as the first input reports it
    std::vector<FurtherInput> further;
};

GeneralCall decodeGeneralCall(ByteReader& bytes, GeneralGateway gateway) {
    GeneralCall c{};
    c.gateway = gateway;
    c.nlhs = bytes.byte() % 3;
    const std::uint8_t counts = bytes.byte();
    c.hasFirst = counts % 8 != 0;
    c.classId = decodeClass(bytes);
    const std::uint8_t flags = bytes.byte();
    c.complex = (flags & 1) && isNumericOrLogical(c.classId) && c.classId != mxLOGICAL_CLASS;
    c.sparse = (flags & 0x0E) == 0x0E;
    c.failCreation = (flags & 0x70) == 0x70;
    std::vector<std::size_t> extents(bytes.byte() % 5);
    for (std::size_t& extent : extents) extent = decodeGeneralExtent(bytes);
    c.shape = reportedShape(extents);
    if (c.sparse) c.shape.resize(2);
    if (c.hasFirst) {
        const int furtherCount = (counts / 8) % 4;
        for (int k = 0; k < furtherCount; ++k) c.further.push_back(decodeFurtherInput(bytes));
    }
    return c;
}

// --- The reference: what the call must do, from the rules alone. ---------

struct CallOptions {
    bool lower = false, diagonal = true, hermitian = false;
    int diagonalValue = -1;  // index into the further inputs, or -1
};

// The option a text names, compared character by character in any case; -1
// for none.
int optionNamedBy(const std::vector<std::uint16_t>& characters) {
    for (int f = 0; f < 4; ++f) {
        const std::string name = optionNames[f];
        bool same = characters.size() == name.size();
        for (std::size_t k = 0; same && k < name.size(); ++k) {
            const auto lower = static_cast<std::uint16_t>(name[k]);
            same = characters[k] == lower || characters[k] == lower - 'a' + 'A';
        }
        if (same) return f;
    }
    return -1;
}

// Right after "nodiag", any input but a char array is the diagonal's value.
bool takenForDiagonalValue(const FurtherInput& input) { return input.classId != mxCHAR_CLASS; }

bool isValidDiagonalValue(const FurtherInput& input) {
    std::size_t count = 0;
    const bool scalar = productFits(input.shape, count) && count == 1;
    const bool valid = isNumericOrLogical(input.classId) && !input.complex && !input.sparse;
    return valid && scalar;
}

struct Verdict {
    const char* refusal;  // the mnemonic, or null when the call is taken
    CallOptions options;
};

// The options after the first input; a refusal's mnemonic, or null.
const char* readGeneralOptions(const GeneralCall& c, CallOptions& options) {
    bool seen[4] = {};
    const bool unpack = c.gateway == GeneralGateway::unpack;
    for (std::size_t k = 0; k < c.further.size(); ++k) {
        const FurtherInput& input = c.further[k];
        if (!isText(input)) return "unknownOption";
        const int option = optionNamedBy(input.characters);
        if (option < 0) return "unknownOption";
        if (seen[option]) return "repeatedOption";
        seen[option] = true;
        if (seen[0] && seen[1]) return "conflictingOptions";
        if (option == 2 && unpack && k + 1 < c.further.size() && takenForDiagonalValue(c.further[k + 1])) {
            if (!isValidDiagonalValue(c.further[k + 1])) return "invalidDiagonal";
            options.diagonalValue = static_cast<int>(++k);
        }
    }
    options.lower = seen[1];
    options.diagonal = !seen[2];
    options.hermitian = seen[3];
    return nullptr;
}

// The order whose packed length is `length`, searched over every order
// whose length fits 64 bits; false when there is none.
bool orderOfPackedLength(std::size_t length, bool diagonal, std::size_t& order) {
    // Kept elements of order n: n(n+1)/2, or n(n-1)/2 without the diagonal.
    const auto kept = [diagonal](std::uint64_t n) { return diagonal ? triangular(n) : triangular(n - 1); };
    // The largest orders whose lengths fit 64 bits.
    std::uint64_t low = diagonal ? 0 : 1, high = diagonal ? 6074000999 : 6074001000;
    if (kept(high) < length) return false;
    while (low < high) {
        const std::uint64_t middle = low + (high - low) / 2;
        if (kept(middle) < length)
            low = middle + 1;
        else
            high = middle;
    }
    order = static_cast<std::size_t>(low);
    return kept(low) == length;
}

struct GeneralExpectation {
    const char* refusal;
    CallOptions options;
    std::size_t order, pages, length;
    std::vector<std::size_t> outputShape;
};

GeneralExpectation expectGeneralCall(const GeneralCall& c) {
    GeneralExpectation e{nullptr, {}, 0, 0, 0, {}};
    const auto refuse = [&e](const char* mnemonic) {
        e.refusal = mnemonic;
        return e;
    };
    const int inputs = c.hasFirst ? 1 + static_cast<int>(c.further.size()) : 0;
    if (inputs < 1) return refuse("notEnoughInputs");
    if (c.nlhs > 1) return refuse("tooManyOutputs");
    if (c.sparse) return refuse("sparseInput");
    if (!isNumericOrLogical(c.classId)) return refuse("invalidClass");
    if (const char* refusal = readGeneralOptions(c, e.options)) return refuse(refusal);
    const bool diagonal = e.options.diagonal;
    if (c.gateway == GeneralGateway::pack) {
        if (c.shape.size() > 3) return refuse("tooManyDimensions");
        if (c.shape[0] != c.shape[1]) return refuse("notSquare");
        e.order = c.shape[0];
        e.pages = c.shape.size() == 3 ? c.shape[2] : 1;
        const std::size_t kept = diagonal ? e.order : (e.order == 0 ? 0 : e.order - 1);
        if (!productFits({kept % 2 == 0 ? kept / 2 : kept, kept % 2 == 0 ? kept + 1 : kept / 2 + 1}, e.length)) {
            // Only an empty input, n-by-n-by-0, can have such an order.
            return refuse("tooLarge");
        }
        e.outputShape = {e.length, e.pages};
        if (!indexable(e.outputShape)) return refuse("tooLarge");
    } else {
        if (c.shape.size() > 2) return refuse("tooManyDimensions");
        const bool oneRow = c.shape[0] == 1 && c.shape[1] != 1;  // 1-by-0 too: the empty vector
        e.length = oneRow ? c.shape[1] : c.shape[0];
        e.pages = oneRow ? 1 : c.shape[1];
        if (!orderOfPackedLength(e.length, diagonal, e.order)) return refuse("notPackedLength");
        std::size_t bytes = 0;
        if (!productFits({e.order, e.order, e.pages, testhost::elementSize(c.classId)}, bytes))
            return refuse("tooLarge");
        e.outputShape = e.pages == 1 ? std::vector<std::size_t>{e.order, e.order}
                                     : std::vector<std::size_t>{e.order, e.order, e.pages};
        if (!indexable(e.outputShape)) return refuse("tooLarge");
    }
    return e;
}

// --- The diagonal's value in the output's class. --------------------------

// A value read exactly: a double, or an integer as sign and magnitude.
struct ExactValue {
    bool floating;
    double number;
    bool negative;
    std::uint64_t magnitude;
};

template <typename Element>
Element load(const unsigned char* from) {
    Element element;
    std::memcpy(&element, from, sizeof element);
    return element;
}

ExactValue fromSigned(std::int64_t value) {
    const bool negative = value < 0;
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    return {false, 0.0, negative, magnitude};
}

ExactValue readExact(mxClassID classId, const unsigned char* from) {
    switch (classId) {
        case mxDOUBLE_CLASS: return {true, load<double>(from), false, 0};
        case mxSINGLE_CLASS: return {true, static_cast<double>(load<float>(from)), false, 0};
        case mxINT8_CLASS: return fromSigned(load<std::int8_t>(from));
        case mxINT16_CLASS: return fromSigned(load<std::int16_t>(from));
        case mxINT32_CLASS: return fromSigned(load<std::int32_t>(from));
        case mxINT64_CLASS: return fromSigned(load<std::int64_t>(from));
        case mxUINT8_CLASS: return {false, 0.0, false, load<std::uint8_t>(from)};
        case mxUINT16_CLASS: return {false, 0.0, false, load<std::uint16_t>(from)};
        case mxUINT32_CLASS: return {false, 0.0, false, load<std::uint32_t>(from)};
        case mxUINT64_CLASS: return {false, 0.0, false, load<std::uint64_t>(from)};
        default: return {false, 0.0, false, load<std::uint8_t>(from) != 0 ? 1u : 0u};  // logical
    }
}

// Rounds half away from zero; the fraction of |x| is exact.
double roundHalfAway(double x) {
    const double whole = std::floor(std::fabs(x));
    return std::copysign(std::fabs(x) - whole >= 0.5 ? whole + 1 : whole, x);
}

// An integer value of `bits` bits, clamped into its class, as 64 bits.
std::uint64_t saturate(bool negative, std::uint64_t magnitude, unsigned bits, bool isSigned) {
    const std::uint64_t most = isSigned ? (std::uint64_t{1} << (bits - 1)) - 1
                                        : (bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1);
    if (negative && magnitude != 0) {
        if (!isSigned) return 0;
        const std::uint64_t least = most + 1;  // the magnitude of the most negative
        return 0 - (magnitude > least ? least : magnitude);
    }
    return magnitude > most ? most : magnitude;
}

std::uint64_t asInteger(const ExactValue& value, unsigned bits, bool isSigned) {
    if (!value.floating) return saturate(value.negative, value.magnitude, bits, isSigned);
    if (std::isnan(value.number)) return 0;
    const double rounded = roundHalfAway(value.number);
    const double size = std::fabs(rounded);
    const std::uint64_t magnitude =
        size >= 18446744073709551616.0 ? ~std::uint64_t{0} : static_cast<std::uint64_t>(size);
    return saturate(rounded < 0, magnitude, bits, isSigned);
}

template <typename Floating>
Floating asFloating(const ExactValue& value) {
    if (value.floating) return static_cast<Floating>(value.number);
    // Straight from the integer, rounded once.
    if (value.negative) return static_cast<Floating>(static_cast<std::int64_t>(0 - value.magnitude));
    return static_cast<Floating>(value.magnitude);
}

// The diagonal's bytes in `to`, or false where the value has none (NaN to
// logical).
bool convertDiagonal(mxClassID from, const unsigned char* value, mxClassID to, unsigned char* out) {
    if (from == to) {
        std::memcpy(out, value, testhost::elementSize(to));
        return true;
    }
    const ExactValue exact = readExact(from, value);
    const auto store = [out](auto element) { std::memcpy(out, &element, sizeof element); };
    switch (to) {
        case mxDOUBLE_CLASS: store(asFloating<double>(exact)); break;
        case mxSINGLE_CLASS: store(asFloating<float>(exact)); break;
        case mxLOGICAL_CLASS:
            if (exact.floating && std::isnan(exact.number)) return false;
            store(static_cast<std::uint8_t>(exact.floating ? exact.number != 0 : exact.magnitude != 0));
            break;
        default: {
            const unsigned bits = static_cast<unsigned>(8 * testhost::elementSize(to));
            const bool isSigned =
                to == mxINT8_CLASS || to == mxINT16_CLASS || to == mxINT32_CLASS || to == mxINT64_CLASS;
            const std::uint64_t integer = asInteger(exact, bits, isSigned);
            std::memcpy(out, &integer, testhost::elementSize(to));  // the low bytes, on a little-endian host
            break;
        }
    }
    return true;
}

// --- Calling and comparing. ------------------------------------------------

// Position in the packed vector of each element of an n-by-n page the
// layout keeps, found by walking the kept elements in column order; -1 for
// the others.
std::vector<long long> packedPositions(std::size_t n, const CallOptions& options) {
    std::vector<long long> positions(n * n, -1);
    long long next = 0;
    for (std::size_t column = 0; column < n; ++column) {
        for (std::size_t row = 0; row < n; ++row) {
            const bool kept = options.lower ? (options.diagonal ? row >= column : row > column)
                                            : (options.diagonal ? row <= column : row < column);
            if (kept) positions[row + column * n] = next++;
        }
    }
    return positions;
}

const std::size_t largestGeneralInput = 1u << 18;
const std::size_t largestGeneralOutput = 1u << 20;

std::string generalModule(GeneralGateway gateway) { return gateway == GeneralGateway::pack ? "tripack" : "triunpack"; }

// Words are built only for a finding: this runs once per output element.
void compareElement(const unsigned char* got, const unsigned char* want, std::size_t width, const char* what,
                    std::size_t position) {
    if (std::memcmp(got, want, width) != 0) finding(what + std::to_string(position));
}

// The bytes of an array's real or imaginary part.
const unsigned char* partBytes(const mxArray* array, bool imaginary) {
    return static_cast<const unsigned char*>(imaginary ? testhost::imaginaryData(array) : testhost::realData(array));
}

void checkPacked(const GeneralCall& c, const GeneralExpectation& e, const mxArray* input, const mxArray* output) {
    const std::size_t n = e.order, width = testhost::elementSize(c.classId);
    if (e.pages == 0 || n == 0) return;  // no elements, though the order or the pages may be huge
    const std::vector<long long> positions = packedPositions(n, e.options);
    for (const bool imaginary : {false, true}) {
        if (imaginary && !c.complex) continue;
        const unsigned char* in = partBytes(input, imaginary);
        const unsigned char* out = partBytes(output, imaginary);
        for (std::size_t page = 0; page < e.pages; ++page) {
            for (std::size_t at = 0; at < n * n; ++at) {
                if (positions[at] < 0) continue;
                const std::size_t to = page * e.length + static_cast<std::size_t>(positions[at]);
                compareElement(out + to * width, in + (page * n * n + at) * width, width,
                               "tripack misplaced packed element ", to);
            }
        }
    }
}

void checkUnpacked(const GeneralCall& c, const GeneralExpectation& e, const mxArray* input, const mxArray* output) {
    const std::size_t n = e.order, width = testhost::elementSize(c.classId);
    if (e.pages == 0 || n == 0) return;  // no elements, though the order or the pages may be huge
    const std::vector<long long> positions = packedPositions(n, e.options);
    unsigned char diagonal[8] = {};
    if (e.options.diagonalValue >= 0) {
        const FurtherInput& value = c.further[static_cast<std::size_t>(e.options.diagonalValue)];
        convertDiagonal(value.classId, static_cast<const unsigned char*>(testhost::realData(value.array)), c.classId,
                        diagonal);
    }
    const unsigned char zero[8] = {};
    for (const bool imaginary : {false, true}) {
        if (imaginary && !c.complex) continue;
        const unsigned char* in = partBytes(input, imaginary);
        const unsigned char* out = partBytes(output, imaginary);
        const bool conjugate = imaginary && e.options.hermitian;
        for (std::size_t page = 0; page < e.pages; ++page) {
            for (std::size_t column = 0; column < n; ++column) {
                for (std::size_t row = 0; row < n; ++row) {
                    const std::size_t at = page * n * n + row + column * n;
                    const long long kept = positions[row + column * n];
                    if (kept >= 0) {
                        // A Hermitian page's diagonal is real: imaginary parts of +0.
                        const bool realDiagonal = conjugate && row == column;
                        compareElement(
                            out + at * width,
                            realDiagonal ? zero : in + (page * e.length + static_cast<std::size_t>(kept)) * width,
                            width, "triunpack wrote a wrong kept element ", at);
                    } else if (row == column) {
                        compareElement(out + at * width, imaginary ? zero : diagonal, width,
                                       "triunpack wrote a wrong diagonal element ", at);
                    } else {
                        const long long mirror = positions[column + row * n];
                        unsigned char want[8];
                        std::memcpy(want, in + (page * e.length + static_cast<std::size_t>(mirror)) * width, width);
                        if (conjugate) want[width - 1] ^= 0x80u;  // the sign bit, little-endian
                        compareElement(out + at * width, want, width, "triunpack wrote a wrong mirrored element ", at);
                    }
                }
            }
        }
    }
}

std::string shapeInWords(const std::vector<std::size_t>& shape) {
    std::string words;
    for (const std::size_t extent : shape) words += (words.empty() ? "" : "x") + std::to_string(extent);
    return words;
}

std::string inputInWords(mxClassID classId, const std::vector<std::size_t>& shape, bool complex, bool sparse) {
    static const char* const names[] = {"unknown", "cell",   "struct", "logical", "char",           "void",
                                        "double",  "single", "int8",   "uint8",   "int16",          "uint16",
                                        "int32",   "uint32", "int64",  "uint64",  "function_handle"};
    return shapeInWords(shape) + (sparse ? " sparse" : "") + (complex ? " complex " : " ") + names[classId];
}

// Texts in quotes, with characters outside printable ASCII as \u{...}.
std::string textInWords(const std::vector<std::uint16_t>& characters) {
    std::string words = "'";
    for (const std::uint16_t character : characters) {
        if (character >= 32 && character < 127)
            words += static_cast<char>(character);
        else
            words += "\\u{" + std::to_string(character) + "}";
    }
    return words + "'";
}

std::string generalCallInWords(const GeneralCall& c) {
    std::string words = (c.gateway == GeneralGateway::pack ? "tripack" : "triunpack") + std::string(" nlhs=") +
                        std::to_string(c.nlhs) + (c.failCreation ? " failing creation" : "") + " (";
    if (c.hasFirst) words += inputInWords(c.classId, c.shape, c.complex, c.sparse);
    for (const FurtherInput& input : c.further) {
        words += ", " + (input.classId == mxCHAR_CLASS && isText(input)
                             ? textInWords(input.characters)
                             : inputInWords(input.classId, input.shape, input.complex, input.sparse));
    }
    return words + ")";
}

void checkGeneralCall(ByteReader& bytes, GeneralGateway gateway) {
    GeneralCall c = decodeGeneralCall(bytes, gateway);
    callInWords() = generalCallInWords(c);
    GeneralExpectation e = expectGeneralCall(c);
    // After every check of the shape: a diagonal value that has none in the
    // output's class, then the creation.
    if (e.refusal == nullptr && e.options.diagonalValue >= 0) {
        const FurtherInput& value = c.further[static_cast<std::size_t>(e.options.diagonalValue)];
        unsigned char converted[8];
        if (!convertDiagonal(value.classId, static_cast<const unsigned char*>(testhost::realData(value.array)),
                             c.classId, converted)) {
            e.refusal = "invalidDiagonal";
        }
    }
    if (e.refusal == nullptr && c.failCreation) e.refusal = "outOfMemory";
    if (std::getenv("TRIPACK_FUZZ_EXPLAIN") != nullptr) {
        std::fprintf(stderr, "call: %s\nexpected: %s\n", callInWords().c_str(), e.refusal ? e.refusal : "accepted");
    }

    // Large shapes hold no data, and are called only where they must be refused.
    std::size_t inputElements = 0, outputElements = 0;
    const bool small = productFits(c.shape, inputElements) && inputElements <= largestGeneralInput &&
                       (e.refusal != nullptr ||
                        (productFits(e.outputShape, outputElements) && outputElements <= largestGeneralOutput));
    if (!small && e.refusal == nullptr) return;
    if (!small || c.sparse) c.complex = false;
    mxArray* input = nullptr;
    if (c.hasFirst) {
        if (c.sparse) {
            input = testhost::makeSparse(c.classId, c.shape[0], c.shape[1]);
        } else if (!small) {
            input = testhost::makeShapeOnlyOfShape(c.classId, c.shape);
        } else {
            input = testhost::makeArrayOfShape(c.classId, c.shape, c.complex);
            fillParts(input, inputElements, bytes);
        }
        if (testhost::dimensionsOf(input) != c.shape) finding("the test host reports another shape than asked");
    }
    std::vector<const mxArray*> inputs;
    if (c.hasFirst) inputs.push_back(input);
    for (const FurtherInput& further : c.further) inputs.push_back(further.array);
    if (c.failCreation) testhost::failNextCreation();

    const std::string module = generalModule(gateway);
    const unsigned raiser =
        gateway == GeneralGateway::pack ? tripack::raisedBy::generalPacking : tripack::raisedBy::generalUnpacking;
    const testhost::Gateway function = gateway == GeneralGateway::pack ? tripackGateway : triunpackGateway;
    mxArray* output = nullptr;
    try {
        output = testhost::callGateway(function, inputs, c.nlhs);
    } catch (const testhost::MexError& error) {
        if (!isModuleIdentifier(error.identifier, module, raiser)) finding(module + " raised " + error.identifier);
        if (e.refusal == nullptr) finding(module + " refused a call it must take: " + error.identifier);
        if (error.identifier != module + ":" + e.refusal) {
            finding(module + " raised " + error.identifier + " where " + e.refusal + " was due");
        }
        return;
    } catch (const testhost::HostMisuse& misuse) {
        finding(module + " misused the host: " + misuse.what());
    }
    if (e.refusal != nullptr) finding(module + " took a call it must refuse with " + e.refusal);
    if (output == nullptr) finding(module + " returned no output");
    if (testhost::classOf(output) != c.classId) finding(module + " returned another class");
    if (testhost::isComplex(output) != c.complex) finding(module + " returned another complexity");
    if (testhost::dimensionsOf(output) != e.outputShape) finding(module + " returned another shape");
    if (gateway == GeneralGateway::pack)
        checkPacked(c, e, input, output);
    else
        checkUnpacked(c, e, input, output);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    testhost::reset();
    callInWords().clear();
    ByteReader bytes(data, size);
    const int gateway = bytes.byte() % 6;
    if (gateway >= 4) {
        checkGeneralCall(bytes, gateway == 4 ? GeneralGateway::pack : GeneralGateway::unpack);
        testhost::reset();
        return 0;
    }
    const Decoded d = decode(bytes, gateway);
    switch (d.gateway) {
        case 0: check<precisions::Single>(d, bytes, true); break;
        case 1: check<precisions::Double>(d, bytes, true); break;
        case 2: check<precisions::Single>(d, bytes, false); break;
        default: check<precisions::Double>(d, bytes, false); break;
    }
    testhost::reset();
    return 0;
}
