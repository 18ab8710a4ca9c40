#pragma once
// The independent peers of the roads tests: python scripts beside the
// tests, run with Debian's python3 (numpy, mpmath), reading cases on
// standard input and writing one line of numbers per case.
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace WymTest {

inline std::vector<std::vector<double>> pythonPeer(const char* script, const std::string& input)
{
    TestSupport::TempDir dir("wym-peer");
    const std::filesystem::path in = dir.path() / "input";
    const std::filesystem::path out = dir.path() / "output";
    std::ofstream(in) << input;
    const std::string command = "/usr/bin/python3 " +
                                TestSupport::sourcePath(std::string("Applications/Common/Roads/tests/") + script).string() +
                                " < " + in.string();
    TestSupport::ChildProcess child("/bin/sh", {"-c", command}, TestSupport::environmentWith({}), out);
    const std::optional<int> status = child.wait(10 * 60 * 1000); // a bound for a hung peer only
    std::vector<std::vector<double>> rows;
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
        ADD_FAILURE() << script << " failed (python3 with python3-numpy and python3-mpmath is needed): "
                      << TestSupport::readText(out);
        return rows;
    }
    std::istringstream lines(TestSupport::readText(out));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream numbers(line);
        std::vector<double> row;
        for (double v = 0; numbers >> v;) {
            row.push_back(v);
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace WymTest
