#pragma once
// A fresh drive root in a temporary directory, set as the path map's root
// for one test and removed afterwards.
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"

#include "TestSupport.h"

#include <string>

namespace BSS::HAL::TEST {

class TestRootT {
public:
    TestRootT() : m_dir(m_temp.slashed())
    {
        PathMapC::setRootPath(m_dir.c_str());
        PathMapC::setCFCardPath((m_dir + "ata0a/").c_str());
    }
    ~TestRootT()
    {
        PathMapC::setCFCardPath("");
        PathMapC::setRootPath("");
    }
    const std::string& dir() const { return m_dir; }

private:
    TestSupport::TempDir m_temp{"halroot"};
    std::string m_dir;
};

} // namespace BSS::HAL::TEST
