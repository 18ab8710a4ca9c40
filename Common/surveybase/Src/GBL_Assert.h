#pragma once
// A failed expectation of the survey base is logged, with the expression as
// the source states it, and the work goes on.
#include "utilkit/UTL_LogManagement.h"

namespace GBL {

// Logs "Assert with Expression: '<expression>'" at the assertion level when
// `holds` is false; answers `holds`.
inline bool Expect(bool holds, const char* source, int line, const char* expression)
{
    if (!holds) {
        UTL::LogManagementC::Log(source, line, UTL::LogManagementC::LEVEL_ASSERT, "Assert with Expression: '%s'\n",
                                 expression);
    }
    return holds;
}

} // namespace GBL
