#pragma once
// Reads a tilt sensor's output: checked text sentences, each transducer
// sentence a tilt reading (two angles and the temperature).
#include "Owi/Nmea/OWI_NMEA_Consumer.h"
#include "Owi/Nmea/OWI_NMEA_Decoder.h"
#include "Owi/Qdv/QDV_ReadingSink.h"
#include "Owi/Qdv/QDV_SensorControllers.h"

namespace QDV::TLT {

class MD900TProcC : public OWI::NMEA::ConsumerC, public OWI::NMEA::DecoderC, public SensorProcC {
public:
    MD900TProcC(unsigned short key, unsigned short deviceType, DeviceDataControllerC* store);
    ~MD900TProcC() override;

    void procSentence(const char* sentence, unsigned short length) override;
    void procBadSentence(const char* sentence) override;

    unsigned short getDeviceType() const { return m_deviceType; }
    BSS::BIO::ReadConsumerC& getReadConsumer() override { return *this; }
    ReadingSinkC& getSink() override { return m_sink; }

private:
    unsigned short m_deviceType;
    ReadingSinkC m_sink;
};

} // namespace QDV::TLT
