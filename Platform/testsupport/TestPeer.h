#pragma once
// A peer program run by a test that needs its answer: its output, or
// nothing, with the test marked failed and the peer's own words, when it did
// not start or did not end with 0 (peerOutput).
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

inline std::optional<std::string> peer(const std::vector<std::string>& args)
{
    std::string output;
    if (!peerOutput(args, output)) {
        ADD_FAILURE() << args.front() << " failed: " << output;
        return std::nullopt;
    }
    return output;
}

} // namespace TestSupport
