#pragma once
// Turns each complete, checked QX2 frame of a port into a request record and
// hands it to the attached request consumers; receiver messages (ids 19,
// 159/128, 161, 204, 249, 255) are passed on unchanged. Frames of any other
// id or sub-id, and requests whose body is shorter than what they need, are
// dropped without reply.
#include "Cio/Cio_Qx2/CIO_QX2_QX2Consumer.h"
#include "Owi/OWI_HiReader.h"

namespace OWI::QX2 {

class HiDecoderC : public CIO::QX2::QX2ConsumerC, public OWI::HiReaderC {
public:
    // `frame` holds the length field's value + 2 bytes.
    void procQX2(const unsigned char* frame) override;
};

} // namespace OWI::QX2
