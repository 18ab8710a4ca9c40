#pragma once
// What a class mapper's printDBG writes to standard output.
#include "ODB/Odb_Dbs/ODM_ClassMapperI.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace OdmTest {

inline std::string printDbgOutput(ODM::ClassMapperI& mapper)
{
    testing::internal::CaptureStdout();
    mapper.printDBG();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

}  // namespace OdmTest
