#pragma once
// Receives each remote-command packet; by default it echoes the packet
// through its encoder.
#include "Bss/Bss_Tsk/BSS_TSK_List.h"

namespace CIO::COM {

class RawEncoderC;

class RawConsumerC : public BSS::TSK::NodeC {
public:
    explicit RawConsumerC(RawEncoderC* encoder = nullptr) : m_encoder(encoder) {}
    void setEncoder(RawEncoderC* encoder) { m_encoder = encoder; }
    virtual void procRequest(const unsigned char* bytes, unsigned short length);

protected:
    RawEncoderC* m_encoder;
};

} // namespace CIO::COM
