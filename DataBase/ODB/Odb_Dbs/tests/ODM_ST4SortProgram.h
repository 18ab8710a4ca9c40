#pragma once
// The order of the sort program in the C locale (byte order), which the
// name indexes of the record layer must equal.
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace OdmTest {

// `lines` as the sort program orders them in the C locale.
inline std::vector<std::string> sortedInTheCLocale(const std::vector<std::string>& lines)
{
    TestSupport::TempDir dir("csort");
    const std::string path = (dir / "lines.txt").string();
    {
        std::ofstream out(path);
        for (const std::string& line : lines) {
            out << line << '\n';
        }
    }
    std::vector<std::string> sorted;
    FILE* pipe = ::popen(("LC_ALL=C sort '" + path + "'").c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "sort does not run";
        return sorted;
    }
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        sorted.push_back(text);
    }
    EXPECT_EQ(0, ::pclose(pipe));
    return sorted;
}

}  // namespace OdmTest
