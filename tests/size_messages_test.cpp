// The sizes that refusal messages print, as the C runtime of the target
// formats them: each must read as its own decimal value, whether size_t is
// 64 bits wide with a 64-bit long (Linux), 64 bits with a 32-bit long
// (Windows) or 32 bits. The wording around the numbers is not checked here.
#include "gateway_expectations.h"
#include "precisions.h"
#include "test_host.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string messageOf(testhost::Gateway gateway, const mxArray* input) {
    return expectations::messageOf(gateway, {input});
}

// Whether `message` holds `value` as a whole decimal number, not as part of
// a longer run of digits.
bool holdsNumber(const std::string& message, std::size_t value) {
    const std::string digits = std::to_string(value);
    for (std::size_t at = message.find(digits); at != std::string::npos; at = message.find(digits, at + 1)) {
        const bool startsRun = at == 0 || !std::isdigit(static_cast<unsigned char>(message[at - 1]));
        const std::size_t end = at + digits.size();
        const bool endsRun = end == message.size() || !std::isdigit(static_cast<unsigned char>(message[end]));
        if (startsRun && endsRun) return true;
    }
    return false;
}

void expectNumbers(const std::string& message, const std::vector<std::size_t>& values) {
    EXPECT_FALSE(message.empty()) << "no refusal";
    for (const std::size_t value : values) {
        EXPECT_TRUE(holdsNumber(message, value)) << value << " missing from: " << message;
    }
}

template <typename Precision>
class SizeMessages : public ::testing::Test {
protected:
    void SetUp() override { testhost::reset(); }
    void TearDown() override { testhost::reset(); }
};

TYPED_TEST_SUITE(SizeMessages, precisions::Both, precisions::Names);

TYPED_TEST(SizeMessages, PackingSaysHowManyRowsAndColumnsCame) {
    const mxClassID own = TypeParam::classId;
    expectNumbers(messageOf(TypeParam::pack, testhost::makeShapeOnly(own, 46341, 46341)), {46340, 46341});
    expectNumbers(messageOf(TypeParam::pack, testhost::makeShapeOnly(own, SIZE_MAX, SIZE_MAX)), {46340, SIZE_MAX});
    expectNumbers(messageOf(TypeParam::pack, testhost::makeShapeOnly(own, 46340, 46339)), {46340, 46339});
}

TYPED_TEST(SizeMessages, UnpackingSaysHowManyRowsAndElementsCame) {
    const mxClassID own = TypeParam::classId;
    const std::size_t maxRows = 1073741823;  // 2^30 - 1
    expectNumbers(messageOf(TypeParam::unpack, testhost::makeShapeOnly(own, SIZE_MAX, 1)), {maxRows, SIZE_MAX});
    // One short of the packed length of order 46340: order 46340, too few elements.
    expectNumbers(messageOf(TypeParam::unpack, testhost::makeShapeOnly(own, 1073720969, 0)),
                  {1073720970, 46340, 1073720969, 0});
}

}  // namespace
