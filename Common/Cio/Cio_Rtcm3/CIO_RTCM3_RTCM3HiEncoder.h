#pragma once
// Writes RTCM 3 messages: builds each payload bit by bit, frames it and
// writes the frame to the copy writer (a logger) and to the port writer.
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3HiConsumer.h"

namespace BSS::BIO {
class BitCollectorC;
class WriterC;
} // namespace BSS::BIO

namespace CIO::RTCM3 {

struct structRTCM3EncSettings {
    bool bCarriageReturn; // end every frame on the port with 0x0D
};

class RTCM3HiEncoderC : public RTCM3HiConsumerC {
public:
    explicit RTCM3HiEncoderC(BSS::BIO::WriterC* port = nullptr) : m_port(port) {}
    RTCM3HiEncoderC(const RTCM3HiEncoderC& other);
    RTCM3HiEncoderC& operator=(const RTCM3HiEncoderC& other);

    void setWritePort(BSS::BIO::WriterC* port) { m_port = port; }
    void setLogWriter(BSS::BIO::WriterC* log) { m_log = log; }
    void applySettings(const structRTCM3EncSettings* settings) { m_carriageReturn = settings->bCarriageReturn; }
    unsigned char getSeqNoField() const { return 0; }
    static void fillHeader1(BSS::BIO::BitCollectorC& bits, const MsgHeader1T& header);

    void proc1001(const MsgHeader1T* header, const Msg1001EntryT* entries, unsigned count) override;
    void proc1002(const MsgHeader1T* header, const Msg1002EntryT* entries, unsigned count) override;
    void proc1003(const MsgHeader1T* header, const Msg1003EntryT* entries, unsigned count) override;
    void proc1004(const MsgHeader1T* header, const Msg1004EntryT* entries, unsigned count) override;
    void proc1005(const Msg1005ContentT* content, const uint16_t* antennaHeight) override;
    void proc1007(const Msg1007ContentT* content, const char* descriptor) override;
    void proc1008(const Msg1008ContentT* content, const char* descriptor, const char* serialNo) override;
    void proc1013(const Msg1013HeaderT* header, const Msg1013EntryT* entries, unsigned count) override;

protected:
    void endOfMsg();

private:
    template <class EntryT>
    void encodeObservations(const MsgHeader1T& header, const EntryT* entries);
    // Frames the payload at buffer + 3 and writes it out.
    // Frames and sends the payload the collector wrote, unless it refused a
    // field.
    void output(unsigned char* buffer, const BSS::BIO::BitCollectorC& bits, unsigned short payloadLength,
                unsigned short room);

    BSS::BIO::WriterC* m_port = nullptr;
    BSS::BIO::WriterC* m_log = nullptr;
    bool m_carriageReturn = false;
};

} // namespace CIO::RTCM3
