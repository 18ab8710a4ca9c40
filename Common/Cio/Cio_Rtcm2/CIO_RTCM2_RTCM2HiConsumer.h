#pragma once
// Receives decoded RTCM 2 messages; every kind has an empty default. Records
// are valid during the call only; list messages come with their entry count.
#include "Bss/Bss_Tsk/BSS_TSK_List.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_Messages.h"

namespace CIO::RTCM2 {

class RTCM2HiConsumerC : public BSS::TSK::NodeC {
public:
    // Types 1 and 9.
    virtual void procMsg1(const Msg1T*, long) {}
    virtual void procMsg2(const Msg2T*, long) {}
    virtual void procMsg3(const Msg3T*) {}
    virtual void procMsg18_v22_23(const Msg18_v22_23T*, long) {}
    virtual void procMsg18_v21(const Msg18_v21T*, long) {}
    virtual void procMsg19_v22_23(const Msg19_v22_23T*, long) {}
    virtual void procMsg19_v21(const Msg19_v21T*, long) {}
    virtual void procMsg20_v22_23(const Msg20_v22_23T*, long) {}
    virtual void procMsg20_v21(const Msg20_v21T*, long) {}
    virtual void procMsg21_v22_23(const Msg21_v22_23T*, long) {}
    virtual void procMsg21_v21(const Msg21_v21T*, long) {}
    virtual void procMsg22(const Msg22T*) {}
    virtual void procMsg23(const Msg23T*) {}
    virtual void procMsg24(const Msg24T*) {}
    virtual void procMsg59_SPVR(const Msg59SPVRT*, long) {}
    virtual void procMsg59_AdVVR(const Msg59AdVVRT*, long) {}
};

} // namespace CIO::RTCM2
