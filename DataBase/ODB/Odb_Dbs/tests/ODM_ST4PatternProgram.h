#pragma once
// What Python's fnmatchcase answers for (pattern, text) pairs: the
// independent matcher the record layer's point-id patterns must agree
// with. Patterns hold no '[' or '\\', which fnmatch reads as a set or an
// escape and the point-id pattern takes as plain characters.
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace OdmTest {

// Whether python3 with fnmatch runs here: the tests that ask it skip
// otherwise.
inline bool fnmatchPresent()
{
    return std::system("python3 -c 'import fnmatch' >/dev/null 2>&1") == 0;
}

// `text` as one word of a shell command, whatever it holds.
inline std::string shellWord(const std::string& text)
{
    std::string word = "'";
    for (const char c : text) {
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return word + "'";
}

// One answer per pair, in order; empty (with a failure) when python3 does
// not run.
inline std::vector<bool> fnmatchAnswers(const std::vector<std::pair<std::string, std::string>>& cases)
{
    TestSupport::TempDir dir("pattern");
    std::string input;
    for (const auto& [pattern, text] : cases) {
        input += pattern + "\t" + text + "\n";
    }
    const std::string path = (dir / "cases.txt").string();
    TestSupport::writeBytes(path, std::vector<std::uint8_t>(input.begin(), input.end()));
    const std::string command =
        "python3 -c 'import sys, fnmatch\n"
        "for line in open(sys.argv[1]):\n"
        "    p, t = line.rstrip(\"\\n\").split(\"\\t\")\n"
        "    print(1 if fnmatch.fnmatchcase(t, p) else 0)' " +
        shellWord(path);
    std::vector<bool> answers;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "python3 does not run";
        return answers;
    }
    char line[16];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        answers.push_back(line[0] == '1');
    }
    EXPECT_EQ(0, ::pclose(pipe)) << "python3 with fnmatch is needed";
    EXPECT_EQ(cases.size(), answers.size());
    if (answers.size() != cases.size()) {
        answers.clear();
    }
    return answers;
}

}  // namespace OdmTest
