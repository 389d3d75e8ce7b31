// Expectations on the host calls of a gateway, shared by the gateway tests.
#ifndef TRIPACK_GATEWAY_EXPECTATIONS_H
#define TRIPACK_GATEWAY_EXPECTATIONS_H

#include "precisions.h"
#include "test_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace expectations {

// A test on the test host of one precision: a fresh host for every test, and
// arrays of the precision's class filled with given elements.
template <typename Precision>
class HostTest : public ::testing::Test {
protected:
    using Element = typename Precision::Element;

    void SetUp() override { testhost::reset(); }
    void TearDown() override { testhost::reset(); }

    static mxArray* filled(std::size_t rows, std::size_t columns, const std::vector<Element>& values) {
        return testhost::makeFilled<Element>(Precision::classId, rows, columns, values);
    }
};

// Whether a host call asks for an array's shape.
inline bool asksForShape(const std::string& function) {
    return function == "mxGetNumberOfDimensions" || function == "mxGetDimensions" || function == "mxGetM" ||
           function == "mxGetN";
}

// A successful call asks only about its input's class and storage, then
// fetches its data address, then its shape (in that order, as Octave leaks
// when a complex array's shape comes first); then it creates the output with
// `creationArguments` (extents, class, complexity) and reads the output's
// data back (the test host checks it stands in the first slot).
inline void expectChecksThenReadCreateFill(const mxArray* input, const mxArray* output,
                                           const std::vector<std::size_t>& creationArguments) {
    const auto& calls = testhost::calls();
    const auto firstRead = std::find_if(calls.begin(), calls.end(),
                                        [](const testhost::Call& call) { return call.function == "mxGetData"; });
    ASSERT_NE(firstRead, calls.end());
    const std::vector<std::pair<std::string, const mxArray*>> expected = {
        {"mxGetData", input},       {"mxGetImagData", input},         {"mxGetNumberOfDimensions", input},
        {"mxGetDimensions", input}, {"mxCreateNumericArray", output}, {"mxGetData", output}};
    ASSERT_EQ(calls.end() - firstRead, static_cast<std::ptrdiff_t>(expected.size()));
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(firstRead[static_cast<std::ptrdiff_t>(k)].function, expected[k].first) << "call " << k;
        EXPECT_EQ(firstRead[static_cast<std::ptrdiff_t>(k)].array, expected[k].second) << "call " << k;
    }
    EXPECT_EQ(firstRead[4].arguments, creationArguments);
    for (auto call = calls.begin(); call != firstRead; ++call) {
        EXPECT_EQ(call->array, input) << call->function;
        EXPECT_FALSE(asksForShape(call->function)) << "asked for the shape before the data address";
    }
}

// The identifier a refused call raised, expecting that it created no array on
// the way. It may fetch the input's data address, never read through it:
// shape-only inputs fault on any read.
inline std::string refusalBeforeCreating(testhost::Gateway gateway, const std::vector<const mxArray*>& inputs,
                                         int nlhs = 1) {
    const std::size_t callsBefore = testhost::calls().size();
    const std::string identifier = testhost::errorIdOf(gateway, inputs, nlhs);
    for (std::size_t i = callsBefore; i < testhost::calls().size(); ++i) {
        const std::string& function = testhost::calls()[i].function;
        EXPECT_TRUE(function.rfind("mxCreate", 0) != 0) << "refusing " << identifier << " called " << function;
    }
    return identifier;
}

// The message of the refusal the call raises, or "" when it raises none.
inline std::string messageOf(testhost::Gateway gateway, const std::vector<const mxArray*>& inputs) {
    try {
        testhost::callGateway(gateway, inputs);
    } catch (const testhost::MexError& error) {
        return error.what();
    }
    return "";
}

// One input the gateway must refuse, and the mnemonic it must raise.
struct Refusal {
    const char* name;
    std::vector<const mxArray*> inputs;
    int nlhs;
    const char* mnemonic;
};

// Every case refused with "<module>:<mnemonic>" before any creation.
inline void expectRefusals(testhost::Gateway gateway, const char* module, const std::vector<Refusal>& cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(refusalBeforeCreating(gateway, c.inputs, c.nlhs), precisions::id(module, c.mnemonic)) << c.name;
    }
}

// The identifier raised when the host cannot create the output; the first
// output slot must stay empty.
inline std::string refusalOfFailedCreation(testhost::Gateway gateway, const mxArray* input) {
    testhost::failNextCreation();
    mxArray* slots[1] = {nullptr};
    const mxArray* inputs[1] = {input};
    std::string identifier;
    try {
        gateway(1, slots, 1, inputs);
    } catch (const testhost::MexError& error) {
        identifier = error.identifier;
    }
    EXPECT_EQ(slots[0], nullptr);
    return identifier;
}

}  // namespace expectations

#endif  // TRIPACK_GATEWAY_EXPECTATIONS_H
