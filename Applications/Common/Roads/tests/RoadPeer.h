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
    std::ofstream(in) << input;
    const std::string command = "/usr/bin/python3 " +
                                TestSupport::sourcePath(std::string("Applications/Common/Roads/tests/") + script).string() +
                                " < " + in.string();
    std::string output;
    std::vector<std::vector<double>> rows;
    if (!TestSupport::peerOutput({"/bin/sh", "-c", command}, output)) {
        ADD_FAILURE() << script << " failed (python3 with python3-numpy and python3-mpmath is needed): " << output;
        return rows;
    }
    std::istringstream lines(output);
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
