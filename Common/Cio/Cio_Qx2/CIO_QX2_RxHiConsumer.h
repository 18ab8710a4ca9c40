#pragma once
// Receives the receiver messages that the outside-world interface's
// decoders pass on; raw forms carry the message bytes and their length
// unchanged. Every kind has an empty default.
#include "Bss/Bss_Tsk/BSS_TSK_List.h"
#include "Cio/Cio_Qx2/CIO_QX2_Messages.h"

namespace CIO::QX2 {

class RxHiConsumerC : public BSS::TSK::NodeC {
public:
    virtual void procFF(const MsgFFT&) {}
    virtual void procA1(const MsgA1T&) {}
    virtual void procF9(const unsigned char* /*data*/, unsigned short /*length*/) {}
    virtual void proc9F80(const unsigned char* /*data*/, unsigned short /*length*/) {}
    virtual void proc13(const unsigned char* /*data*/, unsigned short /*length*/) {}
    virtual void procCC(const MsgCCHdrT&, const unsigned char* /*data*/, unsigned short /*length*/) {}
};

} // namespace CIO::QX2
