#pragma once
// Receives decoded CMR messages; every kind has an empty default. Records
// are valid during the call only.
#include "Bss/Bss_Tsk/BSS_TSK_List.h"
#include "Cio/Cio_Cmr/CIO_CMR_Messages.h"

namespace CIO::CMR {

class CMRHiConsumerC : public BSS::TSK::NodeC {
public:
    virtual void procCMR0(const CMR0HdrT*, const CMR0ChanT*, unsigned) {}
    virtual void procCMR1(const CMR1MsgT*) {}
    virtual void procCMR2(const CMR2MsgT*) {}
    virtual void procArvena7_0(const Arvena7_0HdrT*, const Arvena7_0ChanT*, unsigned) {}
    virtual void procArvena7_1(const Arvena7_1MsgT*) {}
    virtual void procCMRPlus1(const CMRPlus1MsgT*) {}
    virtual void procCMRPlus2(const CMRPlus2MsgT*) {}
    virtual void procCMRPlus3(const CMRPlus3MsgT*) {}
    virtual void scheduleScrollingMsg(bool /*restart*/, unsigned char /*stationId*/) {}
};

} // namespace CIO::CMR
