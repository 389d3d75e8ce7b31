// Every mnemonic a module may raise is listed in its help file and in the
// README, so users find each identifier where they look for it.
#include "error_ids.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string textOf(const std::string& path) {
    std::ifstream file(path);
    EXPECT_TRUE(file.good()) << path;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A help file names a mnemonic as an identifier, "<function>:<mnemonic>".
TEST(MnemonicList, EveryHelpFileListsExactlyTheMnemonicsItsFunctionRaises) {
    using namespace tripack::raisedBy;
    const struct {
        const char* function;
        const char* helpFile;
        unsigned raiser;
    } functions[] = {
        {"tripack32", "pack/tripack32.m", fixedPacking | helpFiles},
        {"tripack64", "pack/tripack64.m", fixedPacking | helpFiles},
        {"triunpack32", "unpack/triunpack32.m", fixedUnpacking | helpFiles},
        {"triunpack64", "unpack/triunpack64.m", fixedUnpacking | helpFiles},
        {"tripack", "pack/tripack.m", layoutPacking | helpFiles},
        {"triunpack", "unpack/triunpack.m", layoutUnpacking | helpFiles},
        {"trisub2ind", "index/trisub2ind.m", indexHelpers},
        {"triind2sub", "index/triind2sub.m", indexHelpers},
    };
    for (const auto& function : functions) {
        const std::string help = textOf(std::string(TRIPACK_SOURCE_DIR) + "/" + function.helpFile);
        for (const tripack::Mnemonic& mnemonic : tripack::allMnemonics) {
            const std::string identifier = std::string(function.function) + ":" + mnemonic.name;
            const bool listed = help.find(identifier) != std::string::npos;
            EXPECT_EQ(listed, tripack::mayRaise(mnemonic, function.raiser)) << function.helpFile << ": " << identifier;
        }
    }
}

TEST(MnemonicList, TheReadmeListsEveryMnemonic) {
    const std::string readme = textOf(std::string(TRIPACK_SOURCE_DIR) + "/README.md");
    for (const tripack::Mnemonic& mnemonic : tripack::allMnemonics) {
        EXPECT_NE(readme.find(std::string("`") + mnemonic.name + "`"), std::string::npos) << mnemonic.name;
    }
}

}  // namespace
