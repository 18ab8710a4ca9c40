#pragma once
// The order of the sort program in the C locale (byte order), which the
// name indexes of the record layer must equal.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace OdmTest {

// The lines of `path` sorted by the sort program in the C locale.
inline std::vector<std::string> sortedInTheCLocale(const std::string& path)
{
    std::vector<std::string> lines;
    FILE* pipe = ::popen(("LC_ALL=C sort '" + path + "'").c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "sort does not run";
        return lines;
    }
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        lines.push_back(text);
    }
    EXPECT_EQ(0, ::pclose(pipe));
    return lines;
}

}  // namespace OdmTest
