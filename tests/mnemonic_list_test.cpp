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

bool raisedBy(const tripack::Mnemonic& mnemonic, tripack::RaisedBy direction) {
    return mnemonic.raisedBy == direction || mnemonic.raisedBy == tripack::RaisedBy::everyModule ||
           mnemonic.raisedBy == tripack::RaisedBy::helpFileOnly;
}

TEST(MnemonicList, EveryHelpFileListsEachMnemonicOfItsDirection) {
    const struct {
        const char* helpFile;
        tripack::RaisedBy direction;
    } modules[] = {
        {"pack/tripack32.m", tripack::RaisedBy::packing},
        {"pack/tripack64.m", tripack::RaisedBy::packing},
        {"unpack/triunpack32.m", tripack::RaisedBy::unpacking},
        {"unpack/triunpack64.m", tripack::RaisedBy::unpacking},
    };
    for (const auto& module : modules) {
        const std::string help = textOf(std::string(TRIPACK_SOURCE_DIR) + "/" + module.helpFile);
        for (const tripack::Mnemonic& mnemonic : tripack::allMnemonics) {
            const bool listed = help.find(mnemonic.name) != std::string::npos;
            EXPECT_EQ(listed, raisedBy(mnemonic, module.direction)) << module.helpFile << ": " << mnemonic.name;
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
