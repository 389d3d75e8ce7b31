// Every mnemonic a module may raise is listed in its help file and in the
// README, so users find each identifier where they look for it.
#include "gateway/error_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

// The functions functions.txt lists, as the build passes them: separated by
// spaces.
std::vector<std::string> listedFunctions() {
    std::istringstream list(TRIPACK_LISTED_FUNCTIONS);
    std::vector<std::string> names;
    for (std::string name; list >> name;) names.push_back(name);
    return names;
}

TEST(MnemonicList, EveryHelpFileListsExactlyTheMnemonicsItsFunctionRaises) {
    for (const std::string& name : listedFunctions()) {
        const unsigned raisers = tripack::raisedBy::ofFunction(name);
        EXPECT_NE(raisers, 0u) << name << " is listed in functions.txt but not in raisedBy::functions";
        const std::string helpFile = "src/modules/" + name + ".m";
        const std::string help = textOf(std::string(TRIPACK_SOURCE_DIR) + "/" + helpFile);
        for (const tripack::Mnemonic& mnemonic : tripack::allMnemonics) {
            const bool listed = namesWord(help, mnemonic.name);
            EXPECT_EQ(listed, tripack::mayRaise(mnemonic, raisers)) << helpFile << ": " << mnemonic.name;
        }
    }
}

TEST(MnemonicList, EveryFunctionWithRaisersIsListed) {
    const std::vector<std::string> listed = listedFunctions();
    for (const tripack::raisedBy::Function& function : tripack::raisedBy::functions) {
        EXPECT_NE(std::find(listed.begin(), listed.end(), function.name), listed.end())
            << function.name << " is in raisedBy::functions but not listed in functions.txt";
    }
}

TEST(MnemonicList, TheReadmeListsEveryMnemonic) {
    const std::string readme = textOf(std::string(TRIPACK_SOURCE_DIR) + "/README.md");
    for (const tripack::Mnemonic& mnemonic : tripack::allMnemonics) {
        EXPECT_NE(readme.find(std::string("`") + mnemonic.name + "`"), std::string::npos) << mnemonic.name;
    }
}

}  // namespace
