#pragma once
// Hands QX2 frames to the consumers attached to it, first attached first.
#include "Bss/Bss_Tsk/BSS_TSK_List.h"

namespace CIO::QX2 {

class QX2ConsumerC;

class QX2ReaderC {
public:
    void attach(QX2ConsumerC* consumer);
    // Not from inside a delivery of this reader: use detachWhileInCallback.
    void detach(QX2ConsumerC* consumer);
    void detachWhileInCallback(QX2ConsumerC* consumer);

protected:
    void provideQX2(const unsigned char* frame);

private:
    BSS::TSK::ListC m_consumers;
};

} // namespace CIO::QX2
