#include "appframe/ABL_CodeConfigSet.h"

namespace ABL {

namespace {

// The temporary configuration of the process.
CodeConfigSetC& temporary()
{
    static CodeConfigSetC configuration;
    return configuration;
}

} // namespace

bool CodeConfigSetC::LoadTempConfig()
{
    *this = temporary();
    return true;
}

bool CodeConfigSetC::SaveTempConfig() const
{
    temporary() = *this;
    return true;
}

} // namespace ABL
