#pragma once
// Reads the MET3 meteo sensor's output: the sensor's sentences run from '$'
// to CR LF and carry no checksum, so they are cut here by that rule alone;
// each transducer sentence becomes a meteo reading.
#include "Bss/Bss_Bio/BSS_BIO_Decoder.h"
#include "Owi/Nmea/OWI_NMEA_Consumer.h"
#include "Owi/Nmea/OWI_NMEA_Reader.h"
#include "Owi/Qdv/QDV_ReadingSink.h"
#include "Owi/Qdv/QDV_SensorControllers.h"

namespace QDV::MET {

class DecoderC : public BSS::BIO::DecoderC, public OWI::NMEA::ReaderC {
public:
    static constexpr unsigned short BUFFER_SIZE = 512;

    DecoderC();
    // Hands on every sentence from '$' through CR LF; one whose end has not
    // arrived waits. A buffer filled without a sentence end is reported as a
    // bad sentence and given up.
    unsigned short decode(const unsigned char* buffer, unsigned short length) override;
};

class Met3ProcC : public OWI::NMEA::ConsumerC, public DecoderC, public SensorProcC {
public:
    Met3ProcC(unsigned short key, DeviceDataControllerC* store);
    ~Met3ProcC() override;

    void procSentence(const char* sentence, unsigned short length) override;
    void procBadSentence(const char* sentence) override;

    BSS::BIO::ReadConsumerC& getReadConsumer() override { return *this; }
    ReadingSinkC& getSink() override { return m_sink; }

private:
    ReadingSinkC m_sink;
};

} // namespace QDV::MET
