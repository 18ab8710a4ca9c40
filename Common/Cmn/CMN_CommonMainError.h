#pragma once
// Errors of the system root and its sub-system factory registry.
#include "Bss/Bss_Tsk/ERR_ErrorBase.h"

namespace CMN {

class CommonMainErrorC : public ERR::ErrorBaseC {
public:
    explicit CommonMainErrorC(long code) : ERR::ErrorBaseC(code) {}
};

class SubSysFactoryContainerErrorC : public CommonMainErrorC {
public:
    static constexpr long INVALID_ID = 0x3300001;       // factory id outside 0..3
    static constexpr long NULL_FACTORY = 0x3300002;     // null factory passed to addSubSysFactory
    static constexpr long ALREADY_ADDED = 0x3300003;    // a factory is registered under that id

    explicit SubSysFactoryContainerErrorC(long code) : CommonMainErrorC(code) {}
};

} // namespace CMN
