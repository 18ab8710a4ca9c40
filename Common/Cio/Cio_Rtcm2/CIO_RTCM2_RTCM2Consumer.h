#pragma once
// Receives each RTCM 2 frame whose words all passed parity; valid during the
// call only.
#include "Bss/Bss_Tsk/BSS_TSK_List.h"

namespace CIO::RTCM2 {

class RTCM2ConsumerC : public BSS::TSK::NodeC {
public:
    virtual void procRTCM2(const unsigned char* frame) = 0;
};

} // namespace CIO::RTCM2
