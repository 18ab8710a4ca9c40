#pragma once
// Builds the QX2 messages the controller sends to the measurement engine.
// Every operation sends one frame: first to the copy writer (a logger) when
// set, then to the port writer; it returns the port writer's result, 0
// without one.
#include "Cio/Cio_Qx2/CIO_QX2_Messages.h"

namespace BSS::BIO {
class WriterC;
}
namespace BSS::TIM {
class GpsC;
}

namespace CIO::QX2 {

class QX2HiEncoderC {
public:
    explicit QX2HiEncoderC(BSS::BIO::WriterC* port = nullptr) : m_port(port) {}
    virtual ~QX2HiEncoderC() = default;

    void setWritePort(BSS::BIO::WriterC* port) { m_port = port; }
    void setLogWriter(BSS::BIO::WriterC* log) { m_log = log; }

    // Asks for message `msgId` (sub-id `subId`) at rate code `rate`.
    [[nodiscard]] long requestMessage(uint8_t msgId, uint8_t rate, uint8_t subId, uint8_t a4, uint8_t a5, uint8_t a6, uint8_t a7);
    // `word` from encodeSerialPortConfig.
    [[nodiscard]] long setSerialPortConfig(uint16_t word, uint8_t a2, uint8_t a3, uint8_t port);
    // Modes 0 to 3; another mode sends nothing and gives RC_NA.
    [[nodiscard]] long setUSBPortConfig(uint8_t a1, uint8_t a2, uint8_t mode);
    [[nodiscard]] long setTimeMarkControl(uint8_t a1, int32_t a2, int32_t a3, uint8_t a4, uint8_t a5, uint8_t a6);
    // The date and time go when `time` is given, the position when all of x, y and z are.
    [[nodiscard]] long setGPSSubsystemTimeDateAndInitialPos(const BSS::TIM::GpsC* time, const double* x, const double* y,
                                              const double* z);
    // p4 and p5 are not sent.
    [[nodiscard]] long setSatelliteTrackingControl(const uint8_t* p1, const uint8_t* p2, const uint8_t* p3, const uint8_t* p4,
                                     const uint8_t* p5, const uint8_t* p6);
    [[nodiscard]] long setEventInputConfig(bool input1, bool input2, uint8_t a1, int32_t s1, uint32_t u1, uint8_t b1, bool f1,
                             uint8_t a2, int32_t s2, uint32_t u2, uint8_t b2, bool f2);
    [[nodiscard]] long setEventInputReset(bool input1, bool input2);
    [[nodiscard]] long setComponentConfig(const uint8_t* p, const uint8_t* q, const uint8_t* r, const double* x, const double* y,
                            const double* z, const uint8_t* s);
    [[nodiscard]] long setTrackingModeSmoothInterval(const uint8_t* m1, const uint8_t* m2, const uint8_t* m3, const uint32_t* i1,
                                       const uint32_t* i2, const uint8_t* k1, const uint8_t* k2);
    [[nodiscard]] long setGPSSubsystemReset(uint8_t kind);
    [[nodiscard]] long setChannelAssign(uint8_t a1, uint8_t a2, uint8_t a3, int32_t a4, uint32_t a5);
    [[nodiscard]] long setChannelsAssign(uint8_t a1, uint8_t a2, uint8_t a3, int32_t a4, uint32_t a5);
    [[nodiscard]] long unsetChannelAssign(uint8_t a1, uint8_t a2);
    [[nodiscard]] long unsetChannelsAssign(uint8_t a1);
    // Navigation data uploads: the extension goes only with the body; the
    // kind byte carries the extension bit whenever one is given.
    [[nodiscard]] long set88Alm(uint8_t sat, const Msg88AlmDataBodyT* body, const Msg88AlmDataExtT* ext);
    [[nodiscard]] long set88Sf5(const Msg88Sf5P25BodyT* body, const Msg88Sf5P25ExtT* ext);
    [[nodiscard]] long set88Sf4(const Msg88Sf4P25BodyT* body, const Msg88Sf4P25ExtT* ext);
    [[nodiscard]] long set88Iono(const Msg88IonoBodyT* iono, const Msg88UTCBodyT* utc, const Msg88IonoUTCExtT* ext);

private:
    [[nodiscard]] long assignChannels(uint8_t kind, uint8_t a1, uint8_t a2, uint8_t a3, int32_t a4, uint32_t a5);
    // Frames the body written from buffer + 5 up to `end` and sends it.
    [[nodiscard]] long send(uint8_t id, unsigned char* buffer, const unsigned char* end, unsigned short capacity);

    BSS::BIO::WriterC* m_port = nullptr;
    BSS::BIO::WriterC* m_log = nullptr;
};

} // namespace CIO::QX2
