#pragma once
// Errors of the base system services and the exceptions of the tasking layer
// with their result codes.
#include "Bss/Bss_Tsk/ERR_ErrorBase.h"

namespace BSS {

class SysServiceErrorC : public ::ERR::ErrorBaseC {
protected:
    explicit SysServiceErrorC(long code) : ::ERR::ErrorBaseC(code) {}
};

namespace TSK {

constexpr long RC_LOCKINGERR = 0x3100001;
constexpr long RC_LOCKINGTOUT = 0x3100002;
constexpr long RC_TASKSTARTERR = 0x3100003;
constexpr long RC_TASKRUNNING = 0x3100004;
constexpr long RC_SUBJECTERR = 0x3100006;
constexpr long RC_LISTERR = 0x3100008;
constexpr long RC_XFERBUSY = 0x3100009;

class LockingExceptionC : public SysServiceErrorC {
public:
    explicit LockingExceptionC(long code) : SysServiceErrorC(code) {}
};

class TaskingExceptionC : public SysServiceErrorC {
public:
    explicit TaskingExceptionC(long code) : SysServiceErrorC(code) {}
};

class MessagingExceptionC : public SysServiceErrorC {
public:
    explicit MessagingExceptionC(long code) : SysServiceErrorC(code) {}
};

class ListExceptionC : public SysServiceErrorC {
public:
    explicit ListExceptionC(long code) : SysServiceErrorC(code) {}
};

} // namespace TSK
} // namespace BSS
