#include "Owi/OWI_QX2_Decoder.h"

#include "Owi/OWI_QX2_Encoder.h"
#include "Owi/OWI_Types.h"

namespace OWI::QX2 {

void DecoderC::onChecksumError(const unsigned char* frame)
{
    const unsigned length = frame[2] | (frame[3] << 8); // offset of the checksum
    if (length < 5) {
        return; // not even a message id to answer
    }
    const unsigned char id = frame[4];
    const unsigned char subId = (id == 250 && length > 5) ? frame[5] : 0;
    m_encoder.writeAcknowledge(id, subId, RESULT_BAD_CHECKSUM);
}

} // namespace OWI::QX2
