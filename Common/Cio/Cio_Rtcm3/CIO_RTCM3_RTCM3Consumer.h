#pragma once
// Receives each RTCM 3 frame with a correct CRC; valid during the call only.
#include "Bss/Bss_Tsk/BSS_TSK_List.h"

namespace CIO::RTCM3 {

class RTCM3ConsumerC : public BSS::TSK::NodeC {
public:
    virtual void procRTCM3(const unsigned char* frame) = 0;
};

} // namespace CIO::RTCM3
