/*
 * Takes the id, and for id 250 the sub-id, from a frame whose checksum failed and has the encoder
 * acknowledge it with the bad-checksum result.
 */
#include "Owi/OWI_QX2_Decoder.h"

#include "Cio/Cio_Qx2/CIO_QX2_Frame.h"
#include "Owi/OWI_QX2_Encoder.h"
#include "Owi/OWI_Types.h"

namespace OWI::QX2 {

void DecoderC::onChecksumError(const unsigned char* frame)
{
    const unsigned length = CIO::QX2::storedQX2Length(frame);
    if (length < 5) {
        return; // not even a message id to answer
    }
    const unsigned char id = frame[4];
    const unsigned char subId = (id == 250 && length > 5) ? frame[5] : 0;
    m_encoder.writeAcknowledge(id, subId, RESULT_BAD_CHECKSUM);
}

} // namespace OWI::QX2
