// hostsim refuses a --fault on an operation the platform does not list, so the list must name
// every fault check of the platform layer, and nothing else.
#include "PlatformControl/Control.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

TEST(FaultOperations, ListEveryFaultCheckOfThePlatform) {
    std::set<std::string> checked;
    const std::regex check(R"re(CheckFault\("([^"]+)")re");
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::string(TIBROVA_SOURCE_DIR) + "/Platform/src")) {
        if (entry.path().extension() != ".cpp")
            continue;
        std::ifstream in(entry.path());
        std::ostringstream text;
        text << in.rdbuf();
        const std::string source = text.str();
        for (std::sregex_iterator it(source.begin(), source.end(), check), end; it != end; ++it)
            checked.insert((*it)[1].str());
    }
    const auto& listed = PlatformControl::FaultOperations();
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), checked);
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), listed.size()) << "listed once";
}

} // namespace
