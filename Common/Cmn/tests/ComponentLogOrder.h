#pragma once
// Reads the order in which components went through a phase from the
// "Component" debug log, and checks that a whole run kept the root's order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cxxabi.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace CMN::TEST {

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The demangled class names of the log's lines of one phase ("init
// component ", "stop component ", ...) that belong to `wanted`, in log order.
inline std::vector<std::string> phaseOrder(const std::string& log, const std::string& phase,
                                           const std::vector<std::string>& wanted)
{
    std::vector<std::string> found;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        const auto first = line.find('\t');
        const auto second = line.find('\t', first + 1);
        if (first == std::string::npos || second == std::string::npos ||
            line.compare(first + 1, second - first - 1, phase) != 0) {
            continue;
        }
        std::string mangled = line.substr(second + 1);
        if (!mangled.empty() && mangled.back() == '\r') {
            mangled.pop_back();
        }
        int status = 0;
        char* plain = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
        const std::string type = status == 0 && plain ? plain : mangled;
        std::free(plain);
        for (const std::string& w : wanted) {
            if (type == w) {
                found.push_back(type);
            }
        }
    }
    return found;
}

// The root's members in their order, then the component of a registered
// TestSubSysFactoryC.
inline std::vector<std::string> rootComponentOrder()
{
    return {"LOD::CommonLoaderC", "COM::OrdexControllerC", "CPI::CPIControllerC", "BSS::HAL::CommonTestC", "CDT::DatControllerC", "CSC::AXC::AblExchangeControllerC",
            "POS::PositionEngineC", "BSS::BasicSysServiceControllerC",
            "CMN::TEST::FactoryComponentC"};
}

// Init and start run in `order`, stop and cleanup in reverse.
inline void expectPhasesInOrder(const std::string& log, const std::vector<std::string>& order)
{
    const std::vector<std::string> reverse(order.rbegin(), order.rend());
    EXPECT_EQ(phaseOrder(log, "init component ", order), order);
    EXPECT_EQ(phaseOrder(log, "start component ", order), order);
    EXPECT_EQ(phaseOrder(log, "stop component ", order), reverse);
    EXPECT_EQ(phaseOrder(log, "cleanup component ", order), reverse);
}

} // namespace CMN::TEST
