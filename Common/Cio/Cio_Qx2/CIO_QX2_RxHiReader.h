#pragma once
// Hands receiver messages to the consumers attached to it, first attached
// first; the decoders that derive from it call the provide operations.
#include "Bss/Bss_Tsk/BSS_TSK_List.h"
#include "Cio/Cio_Qx2/CIO_QX2_Messages.h"

namespace CIO::QX2 {

class RxHiConsumerC;

class RxHiReaderC {
public:
    void attach(RxHiConsumerC* consumer);
    // Not from inside a delivery of this reader: use detachWhileInCallback.
    void detach(RxHiConsumerC* consumer);
    void detachWhileInCallback(RxHiConsumerC* consumer);

protected:
    void provideFF(const MsgFFT& msg);
    void provideA1(const MsgA1T& msg);
    void provideF9(const unsigned char* data, unsigned short length);
    void provide9F80(const unsigned char* data, unsigned short length);
    void provide13(const unsigned char* data, unsigned short length);
    void provideCC(const MsgCCHdrT& header, const unsigned char* data, unsigned short length);
    // For readers that deliver further kinds to their own consumers.
    BSS::TSK::ListC& consumers() { return m_consumers; }

private:
    BSS::TSK::ListC m_consumers;
};

} // namespace CIO::QX2
