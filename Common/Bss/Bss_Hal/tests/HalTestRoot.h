#pragma once
// A fresh drive root in a temporary directory, set as the path map's root
// for one test and removed afterwards.
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace BSS::HAL::TEST {

class TestRootT {
public:
    TestRootT()
    {
        char pattern[] = "/tmp/halrootXXXXXX";
        m_dir = std::string(::mkdtemp(pattern)) + "/";
        PathMapC::setRootPath(m_dir.c_str());
        PathMapC::setCFCardPath((m_dir + "ata0a/").c_str());
    }
    ~TestRootT()
    {
        PathMapC::setCFCardPath("");
        PathMapC::setRootPath("");
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    const std::string& dir() const { return m_dir; }

private:
    std::string m_dir;
};

} // namespace BSS::HAL::TEST
