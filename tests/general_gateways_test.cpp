// The general functions' gateways, tripack and triunpack, on the test host:
// classes, complex parts, pages, options, the diagonal's value, and every
// refusal before anything is created.
#include "gateway_expectations.h"
#include "test_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Runs the packing and unpacking gateways on a simulated host and compares their outputs, refusals
// and recorded host calls with expected ones. The round-trip test fills arrays with known bits,
// packs them, feeds the result to the unpacking gateway, and compares raw element bits rather than
// values. Smaller tests fix the conjugation, diagonal and empty-input rules with written-out
// results, and the table tests hand bad inputs to the shared expectation helpers. The tests share
// the host's state, which the fixture resets around each one, so arrays have to be made inside the
// test that uses them.
void tripackGateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
// Both gateways are declared outside the unnamed namespace below: inside it they would be
// different functions with internal linkage, and would not link to the gateways' definitions.
void triunpackGateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

namespace {

// The tests here run over several classes within one body, so this fixture has no precision
// parameter and leaves each test to name its arrays' classes.
class GeneralGateways : public ::testing::Test {
protected:
    void SetUp() override { testhost::reset(); }
    void TearDown() override { testhost::reset(); }
};

// Bytes k of an array's part, as 64-bit words of its elements' bits.
std::vector<std::uint64_t> elementBits(const void* data, std::size_t count, std::size_t width) {
    // The words start at zero because only `width` bytes of each are overwritten; the rest must be
    // equal on both sides of a comparison. Working on bits lets NaN match itself and tells -0 from
    // +0, which comparing doubles would not.
    std::vector<std::uint64_t> bits(count, 0);
    for (std::size_t k = 0; k < count; ++k)
        std::memcpy(&bits[k], static_cast<const unsigned char*>(data) + k * width, width);
    return bits;
}

// Distinct bit patterns in every element of both parts.
void fillDistinct(mxArray* array, std::size_t width, std::uint64_t seed) {
    // The multiplier below is odd, so multiplying by it is one-to-one modulo any power of two. On
    // a little-endian host, where the copy takes the low bytes, up to 256 consecutive elements of
    // a part therefore stay distinct even at a width of one byte. Logical arrays get bytes other
    // than 0 and 1 too, so the gateways must carry those through unchanged.
    const std::size_t count = testhost::rowsOf(array) * testhost::columnsOf(array);
    for (void* part : {testhost::realData(array), testhost::imaginaryData(array)}) {
        // A real array has no imaginary part to fill.
        if (part == nullptr) continue;
        for (std::size_t k = 0; k < count; ++k) {
            const std::uint64_t bits = (seed + k) * 0x9E3779B97F4A7C15ull;
            std::memcpy(static_cast<unsigned char*>(part) + k * width, &bits, width);
        }
        // Moves the seed on so that the imaginary part does not repeat the real part's patterns; a
        // gateway that mixed up the two parts would then fail the comparison.
        seed += 0x5bd1e995;
    }
}

// Classes that both gateways must accept. Char, cell and struct are left out, as the refusal
// tables expect invalidClass for them.
const mxClassID everyClass[] = {mxDOUBLE_CLASS, mxSINGLE_CLASS, mxINT8_CLASS,   mxUINT8_CLASS,
                                mxINT16_CLASS,  mxUINT16_CLASS, mxINT32_CLASS,  mxUINT32_CLASS,
                                mxINT64_CLASS,  mxUINT64_CLASS, mxLOGICAL_CLASS};

// Option texts paired with the meaning the test expects of them. `lower` and `diagonal` are
// written by hand and not parsed from `options`, so an entry has to be kept consistent with
// itself.
struct LayoutOptions {
    std::vector<std::string> options;
    bool lower;
    bool diagonal;
};

// No options means the upper triangle with its diagonal. The mixed spellings and the order in the
// last entry also require options to match whatever their case, and "nodiag" to be accepted before
// the triangle's name.
const LayoutOptions everyLayout[] = {
    {{}, false, true}, {{"lower"}, true, true}, {{"NoDiag"}, false, false}, {{"nodiag", "LOWER"}, true, false}};

// Builds a gateway's argument list: the array first, then one text per option in the given order.
// Callers that need a diagonal value append it afterwards.
std::vector<const mxArray*> withOptions(const mxArray* first, const std::vector<std::string>& options) {
    std::vector<const mxArray*> inputs{first};
    for (const auto& option : options) inputs.push_back(testhost::makeText(option));
    return inputs;
}

// Zero-based test of whether an element is stored in packed form. For order 3, the upper layout
// keeps (0,2) and drops (2,0); without the diagonal (1,1) is dropped as well, leaving 3 elements
// instead of 6.
bool kept(std::size_t row, std::size_t column, const LayoutOptions& layout) {
    if (layout.lower) return layout.diagonal ? row >= column : row > column;
    return layout.diagonal ? row <= column : row < column;
}

// Packs K pages of every class, real and complex, in every layout, and
// checks each part against the kept elements in column order; unpacking
// the result gives each page's kept triangle back, mirrored.
TEST_F(GeneralGateways, PacksAndUnpacksEveryClassPartAndLayoutPageByPage) {
    const std::size_t n = 5;
    const std::size_t pages = 3;
    for (const mxClassID classId : everyClass) {
        const std::size_t width = testhost::elementSize(classId);
        for (const bool complex : {false, true}) {
            if (complex && classId == mxLOGICAL_CLASS) continue;
            for (const LayoutOptions& layout : everyLayout) {
                mxArray* full = testhost::makeArrayOfShape(classId, {n, n, pages}, complex);
                fillDistinct(full, width, 11);
                const mxArray* packed = testhost::callGateway(tripackGateway, withOptions(full, layout.options));
                const std::size_t length = layout.diagonal ? n * (n + 1) / 2 : n * (n - 1) / 2;
                ASSERT_EQ(testhost::dimensionsOf(packed), (std::vector<std::size_t>{length, pages}));
                ASSERT_EQ(testhost::classOf(packed), classId);
                ASSERT_EQ(testhost::isComplex(packed), complex);

                const mxArray* unpacked = testhost::callGateway(triunpackGateway, withOptions(packed, layout.options));
                ASSERT_EQ(testhost::dimensionsOf(unpacked), (std::vector<std::size_t>{n, n, pages}));
                for (const bool imaginary : {false, true}) {
                    if (imaginary && !complex) continue;
                    const auto part = [imaginary](const mxArray* array) {
                        return imaginary ? testhost::imaginaryData(array) : testhost::realData(array);
                    };
                    const auto fullBits = elementBits(part(full), n * n * pages, width);
                    const auto packedBits = elementBits(part(packed), length * pages, width);
                    const auto unpackedBits = elementBits(part(unpacked), n * n * pages, width);
                    std::size_t position = 0;
                    for (std::size_t page = 0; page < pages; ++page) {
                        const std::size_t base = page * n * n;
                        for (std::size_t column = 0; column < n; ++column) {
                            for (std::size_t row = 0; row < n; ++row) {
                                const std::size_t at = base + column * n + row;
                                const std::size_t mirror = base + row * n + column;
                                if (kept(row, column, layout)) {
                                    ASSERT_EQ(packedBits[position++], fullBits[at]);
                                    ASSERT_EQ(unpackedBits[at], fullBits[at]);
                                } else if (row == column) {
                                    ASSERT_EQ(unpackedBits[at], 0u);
                                } else {
                                    ASSERT_EQ(unpackedBits[at], fullBits[mirror]);
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}

// "hermitian" flips the sign of each mirrored imaginary part and writes the
// diagonal's as +0, whatever came (-0, NaN): each page is Hermitian. Without
// it, the diagonal's imaginary parts come through bit for bit.
TEST_F(GeneralGateways, HermitianMirrorsAreConjugatesAndTheDiagonalIsReal) {
    // Three rows are the packed length of order 2 with its diagonal, so the two columns unpack to
    // two 2-by-2 pages.
    mxArray* packed = testhost::makeArray(mxDOUBLE_CLASS, 3, 2, true);
    const double real[] = {1, 2, 3, 4, 5, 6};
    // In each column the first and third entries belong to the diagonal and the second lies off
    // it. The diagonal ones are -0, NaN, 7 and -9, all of which "hermitian" must replace by +0.
    const double imaginary[] = {-0.0, -4, std::nan(""), 7, 8, -9};
    std::memcpy(testhost::realData(packed), real, sizeof real);
    std::memcpy(testhost::imaginaryData(packed), imaginary, sizeof imaginary);
    // Expected values go through the same bit conversion as the results, so that NaN can be
    // compared and a -0 on the diagonal is not taken for +0.
    const auto bits = [](const std::vector<double>& values) { return elementBits(values.data(), values.size(), 8); };
    // Expected imaginary parts in column order, two pages of four. In the first page the
    // off-diagonal entry is -4: the upper layout keeps it at (0,1) and puts 4 at (1,0), giving 0,
    // 4, -4, 0, while "lower" keeps it at (1,0) and gives 0, -4, 4, 0.
    const struct {
        std::vector<std::string> options;
        std::vector<double> imaginary;
    } cases[] = {
        {{"hermitian"}, {0, 4, -4, 0, 0, -8, 8, 0}},
        {{"lower", "hermitian"}, {0, -4, 4, 0, 0, 8, -8, 0}},
        {{}, {-0.0, -4, -4, std::nan(""), 7, 8, 8, -9}},
    };
    for (const auto& c : cases) {
        const mxArray* full = testhost::callGateway(triunpackGateway, withOptions(packed, c.options));
        ASSERT_EQ(testhost::dimensionsOf(full), (std::vector<std::size_t>{2, 2, 2}));
        // The real parts are the same in all three cases: conjugation leaves them alone, and at
        // order 2 both triangles store their elements in the same sequence.
        EXPECT_EQ(elementBits(testhost::realData(full), 8, 8), bits({1, 2, 2, 3, 4, 5, 5, 6}));
        EXPECT_EQ(elementBits(testhost::imaginaryData(full), 8, 8), bits(c.imaginary))
            << (c.options.empty() ? "" : c.options.front());
    }
}

// A 1-by-T row is one packed vector; with "nodiag", D fills the diagonal,
// converted to the output's class as the host converts.
TEST_F(GeneralGateways, RowVectorsAndTheDiagonalValue) {
    // Three elements without a diagonal make order 3, as 3 * 2 / 2 = 3. The int16 class makes
    // rounding and saturation of the diagonal value visible.
    const mxArray* row = testhost::makeFilled<std::int16_t>(mxINT16_CLASS, 1, 3, {3, 4, 5});
    // Each value is converted to int16: 2.5 rounds away from zero to 3, -1e9 and the largest
    // uint64 saturate at the ends of the range, and NaN becomes 0.
    const struct {
        const mxArray* diagonal;
        std::int16_t expected;
    } cases[] = {
        {testhost::makeFilled<double>(mxDOUBLE_CLASS, 1, 1, {2.5}), 3},
        {testhost::makeFilled<double>(mxDOUBLE_CLASS, 1, 1, {-1e9}), -32768},
        {testhost::makeFilled<double>(mxDOUBLE_CLASS, 1, 1, {std::nan("")}), 0},
        {testhost::makeFilled<std::uint64_t>(mxUINT64_CLASS, 1, 1, {~0ull}), 32767},
        {testhost::makeFilled<std::uint8_t>(mxLOGICAL_CLASS, 1, 1, {1}), 1},
        {testhost::makeFilled<std::int16_t>(mxINT16_CLASS, 1, 1, {-7}), -7},
    };
    for (const auto& c : cases) {
        const mxArray* full = testhost::callGateway(
            triunpackGateway, {row, testhost::makeText("lower"), testhost::makeText("nodiag"), c.diagonal});
        ASSERT_EQ(testhost::dimensionsOf(full), (std::vector<std::size_t>{3, 3}));
        const std::int16_t d = c.expected;
        // Packed as a strict lower triangle, 3 and 4 go below the diagonal in the first column and
        // 5 in the second; their mirrors fill the upper side and `d` the three diagonal places.
        EXPECT_EQ(testhost::elementsOf<std::int16_t>(full), (std::vector<std::int16_t>{d, 3, 4, 3, d, 5, 4, 5, d}));
    }
    // Without the diagonal, a packed length of 0 means order 1, so the two empty columns become
    // two 1-by-1 pages that hold nothing but the diagonal value.
    const mxArray* empty = testhost::makeArray(mxSINGLE_CLASS, 0, 2);
    const mxArray* ones = testhost::callGateway(
        triunpackGateway,
        {empty, testhost::makeText("nodiag"), testhost::makeFilled<double>(mxDOUBLE_CLASS, 1, 1, {1})});
    EXPECT_EQ(testhost::dimensionsOf(ones), (std::vector<std::size_t>{1, 1, 2}));
    EXPECT_EQ(testhost::elementsOf<float>(ones), (std::vector<float>{1, 1}));
}

// A 1-by-0 row is one empty packed vector, as a 0-by-1 column is: order 0,
// or order 1 without the diagonal, whose one element is D (0 unless given).
TEST_F(GeneralGateways, AOneByZeroRowIsOneEmptyPackedVector) {
    const mxArray* value = testhost::makeFilled<double>(mxDOUBLE_CLASS, 1, 1, {5});
    const struct {
        std::vector<std::string> options;
        bool withValue;
        std::vector<std::size_t> shape;
        std::vector<double> elements;
    } cases[] = {
        {{}, false, {0, 0}, {}},
        {{"lower"}, false, {0, 0}, {}},
        {{"lower", "nodiag"}, false, {1, 1}, {0}},
        {{"nodiag"}, true, {1, 1}, {5}},
    };
    for (const auto& c : cases) {
        for (const std::size_t rows : {1, 0}) {  // the row, then the column it reads as
            std::vector<const mxArray*> inputs =
                withOptions(testhost::makeArray(mxDOUBLE_CLASS, rows, 1 - rows), c.options);
            // The value has to come right after "nodiag", so appending it works only while
            // "nodiag" is the last option of a case with `withValue` set.
            if (c.withValue) inputs.push_back(value);
            const mxArray* full = testhost::callGateway(triunpackGateway, inputs);
            EXPECT_EQ(testhost::dimensionsOf(full), c.shape) << rows << "-by-" << 1 - rows;
            EXPECT_EQ(testhost::elementsOf<double>(full), c.elements) << rows << "-by-" << 1 - rows;
        }
    }
}

// Order 2^21 in 2^20 pages of doubles, or order 2^16 where a size_t has 32
// bits: more bytes than a size_t counts.
constexpr bool wideSizes = sizeof(std::size_t) == 8;
// The packed length of the order above, order * (order + 1) / 2: 2^20 * (2^21 + 1) for the wide
// case and 2^15 * (2^16 + 1) for the narrow one. It has to be an exact triangular number, or the
// call would be refused as notPackedLength instead.
constexpr std::size_t packedRowsBeyondAnyAddress =
    wideSizes ? static_cast<std::size_t>(2199024304128ull) : static_cast<std::size_t>(2147516416ull);
// Unpacked, the wide case would need 2^21 * 2^21 * 2^20 * 8 = 2^65 bytes; the narrow one needs
// 2^35 with a single page.
constexpr std::size_t pagesBeyondAnyAddress = wideSizes ? std::size_t{1} << (wideSizes ? 20 : 0) : 1;

// Past the host's signed index, though a size_t counts their bytes when there
// are none: n-by-n pages of order 2^32 - 1, of packed length 2^63 - 2^31
// (2^16 - 1 and 2147450880 where a size_t has 32 bits); and order 2^32
// (2^16), of a packed length past it.
constexpr std::size_t lengthPastTheIndex =
    wideSizes ? static_cast<std::size_t>(9223372034707292160ull) : static_cast<std::size_t>(2147450880ull);
// Its packed length with the diagonal is 2^31 * (2^32 + 1) = 2^63 + 2^31, above the largest signed
// 64-bit index, 2^63 - 1.
constexpr std::size_t orderPastTheIndex = wideSizes ? static_cast<std::size_t>(4294967296ull) : 65536;

// Each table row gives a name for failure messages, the inputs, the number of outputs asked for
// and the expected mnemonic. Building the tables creates arrays as well, but the helper looks only
// at host calls made after it has started, so these do not count against the gateway. The
// shape-only arrays can claim huge extents because their elements must never be read.
TEST_F(GeneralGateways, RefuseWhatTheyCannotTakeBeforeCreatingAnything) {
    using testhost::makeArrayOfShape;
    using testhost::makeText;
    const mxArray* square = testhost::makeArray(mxDOUBLE_CLASS, 3, 3);
    // Six rows are a valid packed length both with the diagonal (order 3) and without it (order
    // 4). The cases that add "nodiag" are therefore refused for their options or value, not for
    // their length.
    const mxArray* packed = testhost::makeArray(mxDOUBLE_CLASS, 6, 1);
    const mxArray* scalar = testhost::makeArray(mxDOUBLE_CLASS, 1, 1);
    // The text with a zero inside is built with an explicit length of 7; without it the string
    // would end at "lower" and be a valid option. The two cases with zero pages hold no elements
    // at all, yet must still be refused, since their order alone gives a packed length that is too
    // large.
    const std::vector<expectations::Refusal> packing = {
        {"no input", {}, 1, "notEnoughInputs"},
        {"two outputs", {square}, 2, "tooManyOutputs"},
        {"char", {makeText("abc")}, 1, "invalidClass"},
        {"cell", {testhost::makeArray(mxCELL_CLASS, 1, 1)}, 1, "invalidClass"},
        {"sparse", {testhost::makeSparse(mxDOUBLE_CLASS, 3, 3)}, 1, "sparseInput"},
        {"3-by-4", {testhost::makeShapeOnly(mxDOUBLE_CLASS, 3, 4)}, 1, "notSquare"},
        {"2-by-3 pages", {testhost::makeShapeOnlyOfShape(mxINT8_CLASS, {2, 3, 4})}, 1, "notSquare"},
        {"4-D", {testhost::makeShapeOnlyOfShape(mxDOUBLE_CLASS, {2, 2, 2, 2})}, 1, "tooManyDimensions"},
        {"unknown option", {square, makeText("diag")}, 1, "unknownOption"},
        {"long text", {square, makeText("an option far longer than any")}, 1, "unknownOption"},
        {"number for an option", {square, scalar}, 1, "unknownOption"},
        {"value after nodiag", {square, makeText("nodiag"), scalar}, 1, "unknownOption"},
        {"repeated", {square, makeText("lower"), makeText("Lower")}, 1, "repeatedOption"},
        {"upper and lower", {square, makeText("upper"), makeText("lower")}, 1, "conflictingOptions"},
        {"a zero character inside", {square, makeText(std::string("lower\0x", 7))}, 1, "unknownOption"},
        {"no pages of an order beyond memory",
         {testhost::makeShapeOnlyOfShape(mxINT8_CLASS, {~std::size_t{0} / 2, ~std::size_t{0} / 2, 0})},
         1,
         "tooLarge"},
        {"no pages of a packed length past the index",
         {testhost::makeShapeOnlyOfShape(mxINT8_CLASS, {orderPastTheIndex, orderPastTheIndex, 0})},
         1,
         "tooLarge"},
    };
    expectations::expectRefusals(tripackGateway, "tripack", packing);

    const mxArray* nan = testhost::makeFilled<double>(mxDOUBLE_CLASS, 1, 1, {std::nan("")});
    // Three rows fit order 3 without the diagonal, so the case that uses this array fails only
    // because NaN has no logical value.
    const mxArray* logicalPacked = testhost::makeArray(mxLOGICAL_CLASS, 3, 1);
    // Packed lengths with the diagonal run 1, 3, 6, so 5 fits no order; without it they run 0, 1,
    // 3, so 2 fits none. The 1-by-5 input shows that a row is read as one vector of length 5, not
    // as five pages of length 1. The value with ten dimensions holds two elements although its
    // first nine extents are 1, so a scalar check has to look at every dimension.
    const std::vector<expectations::Refusal> unpacking = {
        {"no input", {}, 1, "notEnoughInputs"},
        {"two outputs", {packed}, 2, "tooManyOutputs"},
        {"struct", {testhost::makeArray(mxSTRUCT_CLASS, 1, 1)}, 1, "invalidClass"},
        {"sparse", {testhost::makeSparse(mxDOUBLE_CLASS, 6, 1)}, 1, "sparseInput"},
        {"3-D", {testhost::makeShapeOnlyOfShape(mxDOUBLE_CLASS, {6, 1, 2})}, 1, "tooManyDimensions"},
        {"5 rows", {testhost::makeShapeOnly(mxDOUBLE_CLASS, 5, 2)}, 1, "notPackedLength"},
        {"1-by-5", {testhost::makeShapeOnly(mxDOUBLE_CLASS, 1, 5)}, 1, "notPackedLength"},
        {"2 rows without diagonal",
         {testhost::makeShapeOnly(mxDOUBLE_CLASS, 2, 1), makeText("nodiag")},
         1,
         "notPackedLength"},
        {"beyond any address",
         {testhost::makeShapeOnly(mxDOUBLE_CLASS, packedRowsBeyondAnyAddress, pagesBeyondAnyAddress)},
         1,
         "tooLarge"},
        {"no pages of an order past the index",
         {testhost::makeShapeOnly(mxDOUBLE_CLASS, lengthPastTheIndex, 0)},
         1,
         "tooLarge"},
        {"one page of bytes a size_t counts, past the index",
         {testhost::makeShapeOnly(mxUINT8_CLASS, lengthPastTheIndex, 1)},
         1,
         "tooLarge"},
        {"array value", {packed, makeText("nodiag"), testhost::makeArray(mxDOUBLE_CLASS, 1, 2)}, 1, "invalidDiagonal"},
        {"complex value",
         {packed, makeText("nodiag"), testhost::makeArray(mxDOUBLE_CLASS, 1, 1, true)},
         1,
         "invalidDiagonal"},
        {"cell value", {packed, makeText("nodiag"), testhost::makeArray(mxCELL_CLASS, 1, 1)}, 1, "invalidDiagonal"},
        {"two values in a tenth dimension",
         {packed, makeText("nodiag"), makeArrayOfShape(mxDOUBLE_CLASS, {1, 1, 1, 1, 1, 1, 1, 1, 1, 2})},
         1,
         "invalidDiagonal"},
        {"NaN for logical", {logicalPacked, makeText("nodiag"), nan}, 1, "invalidDiagonal"},
        {"value without nodiag", {packed, scalar}, 1, "unknownOption"},
        {"two values", {packed, makeText("nodiag"), scalar, scalar}, 1, "unknownOption"},
        {"value after another option than nodiag",
         {packed, makeText("nodiag"), makeText("lower"), scalar},
         1,
         "unknownOption"},
        {"a long text after nodiag", {packed, makeText("nodiag"), makeText("hermitianhermitian")}, 1, "unknownOption"},
        {"repeated", {packed, makeText("hermitian"), makeText("HERMITIAN")}, 1, "repeatedOption"},
        {"lower and upper", {packed, makeText("lower"), makeText("upper")}, 1, "conflictingOptions"},
    };
    expectations::expectRefusals(triunpackGateway, "triunpack", unpacking);
}

// A value where an option is due says what the option before it takes:
// none, or for triunpack, with "nodiag" earlier, that the diagonal's value
// goes right after "nodiag".
TEST_F(GeneralGateways, AValueAfterAnOptionSaysWhatThatOptionTakes) {
    using testhost::makeText;
    const mxArray* square = testhost::makeArray(mxDOUBLE_CLASS, 2, 2);
    const mxArray* packed = testhost::makeArray(mxDOUBLE_CLASS, 3, 1);
    const mxArray* value = testhost::makeFilled<double>(mxDOUBLE_CLASS, 1, 1, {9});
    // Start of the general message, used when the misplaced argument follows no option or follows
    // the diagonal value, and for a char matrix of several rows, which is neither an option nor
    // reported as a value.
    const std::string anOption = "expected an option (\"upper\", \"lower\", \"nodiag\" or \"hermitian\"), ";
    // Messages are compared in full, so any change of wording in a gateway has to be made here
    // too.
    const struct {
        testhost::Gateway gateway;
        std::vector<const mxArray*> inputs;
        std::string message;
    } cases[] = {
        {tripackGateway,
         {square, makeText("nodiag"), value},
         "expected an option after \"nodiag\" (tripack takes no diagonal value), got a 1-by-1 double array."},
        {tripackGateway,
         {square, makeText("lower"), value},
         "expected an option after \"lower\", which takes no value, got a 1-by-1 double array."},
        {tripackGateway, {square, value}, anOption + "got a 1-by-1 double array."},
        {triunpackGateway,
         {packed, makeText("nodiag"), makeText("hermitian"), value},
         "expected the diagonal value right after \"nodiag\", got a 1-by-1 double array after \"hermitian\"."},
        {triunpackGateway,
         {packed, makeText("upper"), value},
         "expected an option after \"upper\", which takes no value, got a 1-by-1 double array."},
        {triunpackGateway, {packed, makeText("nodiag"), value, value}, anOption + "got a 1-by-1 double array."},
        {triunpackGateway,
         {packed, makeText("nodiag"), makeText("lower"), testhost::makeArray(mxCHAR_CLASS, 2, 3)},
         anOption + "got a 2-by-3 char array."},
    };
    for (const auto& c : cases) {
        // A call that raises nothing yields an empty message and fails here.
        EXPECT_EQ(expectations::messageOf(c.gateway, c.inputs), c.message);
    }
}

TEST_F(GeneralGateways, AFailedCreationIsRefusedAsOutOfMemory) {
    // The input is created while the arguments are evaluated, before the helper arms the failure,
    // so the failure hits the gateway's own creation. Both inputs are valid, 10 rows being the
    // packed length of order 4.
    EXPECT_EQ(expectations::refusalOfFailedCreation(tripackGateway, testhost::makeArray(mxINT32_CLASS, 4, 4)),
              "tripack:outOfMemory");
    EXPECT_EQ(expectations::refusalOfFailedCreation(triunpackGateway, testhost::makeArray(mxUINT8_CLASS, 10, 1, true)),
              "triunpack:outOfMemory");
}

// The first input's data address comes before its shape, and the output is
// created only after every question about the inputs.
TEST_F(GeneralGateways, AskForTheDataAddressBeforeTheShapeAndCreateLast) {
    // One input shape serves both gateways: 3-by-3 is a square to pack and also three packed
    // columns of order 2.
    for (const testhost::Gateway gateway : {tripackGateway, triunpackGateway}) {
        // Starts each gateway on a fresh host, and before the input is made, so that calls from
        // the previous round are not searched.
        testhost::reset();
        mxArray* input = testhost::makeArray(mxSINGLE_CLASS, 3, 3, true);
        testhost::callGateway(gateway, {input, testhost::makeText("lower")});
        const auto& calls = testhost::calls();
        // An index equal to `calls.size()` means "not seen yet". If the data address is never
        // fetched, `firstData` keeps that value and the first comparison below fails.
        std::size_t firstData = calls.size();
        std::size_t firstShape = calls.size();
        std::size_t creation = calls.size();
        std::size_t lastInputQuestion = 0;
        for (std::size_t k = 0; k < calls.size(); ++k) {
            const std::string& function = calls[k].function;
            if (calls[k].array == input) {
                // Overwritten at each call on the input, so it ends as the last one, whereas the
                // two indexes below keep only their first match.
                lastInputQuestion = k;
                if (function == "mxGetData" && firstData == calls.size()) firstData = k;
                if (expectations::asksForShape(function) && firstShape == calls.size()) firstShape = k;
            }
            // `rfind` with position 0 tests whether the name starts with "mxCreate", so every kind
            // of creation counts.
            if (function.rfind("mxCreate", 0) == 0) creation = k;
        }
        EXPECT_LT(firstData, firstShape);
        EXPECT_LT(lastInputQuestion, creation);
    }
}

}  // namespace
