// Every mnemonic a module may raise is listed in its help file and in the
// README, so users find each identifier where they look for it.
#include "gateway/error_ids.h"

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

// The mnemonic as a word of its own, not as part of a longer one.
bool namesWord(const std::string& text, const std::string& word) {
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const bool startsWord = at == 0 || !isLetter(text[at - 1]);
        const bool endsWord = at + word.size() == text.size() || !isLetter(text[at + word.size()]);
        if (startsWord && endsWord) return true;
    }
    return false;
}

TEST(MnemonicList, EveryHelpFileListsExactlyTheMnemonicsItsFunctionRaises) {
    using namespace tripack::raisedBy;
    const struct {
        const char* helpFile;
        unsigned raiser;
    } functions[] = {
        {"src/modules/tripack32.m", fixedPacking | helpFiles},
        {"src/modules/tripack64.m", fixedPacking | helpFiles},
        {"src/modules/triunpack32.m", fixedUnpacking | helpFiles},
        {"src/modules/triunpack64.m", fixedUnpacking | helpFiles},
        {"src/modules/tripack.m", layoutPacking | helpFiles},
        {"src/modules/triunpack.m", layoutUnpacking | helpFiles},
        {"src/modules/trisub2ind.m", positionHelper},
        {"src/modules/triind2sub.m", subscriptHelper},
    };
    for (const auto& function : functions) {
        const std::string help = textOf(std::string(TRIPACK_SOURCE_DIR) + "/" + function.helpFile);
        for (const tripack::Mnemonic& mnemonic : tripack::allMnemonics) {
            const bool listed = namesWord(help, mnemonic.name);
            EXPECT_EQ(listed, tripack::mayRaise(mnemonic, function.raiser)) << function.helpFile << ": " << mnemonic.name;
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
