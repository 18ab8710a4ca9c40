#pragma once
// Hands RTCM 3 frames to the consumers attached to it, first attached first.
#include "Bss/Bss_Tsk/BSS_TSK_List.h"

namespace CIO::RTCM3 {

class RTCM3ConsumerC;

class RTCM3ReaderC {
public:
    void attach(RTCM3ConsumerC* consumer);
    // Not from inside a delivery of this reader: use detachWhileInCallback.
    void detach(RTCM3ConsumerC* consumer);
    void detachWhileInCallback(RTCM3ConsumerC* consumer);

protected:
    void provideRTCM3(const unsigned char* frame);

private:
    BSS::TSK::ListC m_consumers;
};

} // namespace CIO::RTCM3
