#pragma once
// Hands RTCM 2 frames to the consumers attached to it, first attached first.
#include "Bss/Bss_Tsk/BSS_TSK_List.h"

namespace CIO::RTCM2 {

class RTCM2ConsumerC;

class RTCM2ReaderC {
public:
    void attach(RTCM2ConsumerC* consumer);
    // Not from inside a delivery of this reader: use detachWhileInCallback.
    void detach(RTCM2ConsumerC* consumer);
    void detachWhileInCallback(RTCM2ConsumerC* consumer);

protected:
    void provideRTCM2(const unsigned char* frame);

private:
    BSS::TSK::ListC m_consumers;
};

} // namespace CIO::RTCM2
