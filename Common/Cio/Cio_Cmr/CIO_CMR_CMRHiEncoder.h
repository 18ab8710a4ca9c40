#pragma once
// Writes CMR packets: CMR types 0, 1 and 2, the own type-7 messages, and the
// CMR+ station blocks, sent one page per scheduleScrollingMsg call.
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Cio/Cio_Cmr/CIO_CMR_CMRHiConsumer.h"

namespace BSS::BIO {
class WriterC;
}

namespace CIO::CMR {

struct structCMREncSettings {
    bool bCarriageReturn; // end every packet on the port with 0x0D
};

class CMRHiEncoderC : public CMRHiConsumerC {
public:
    static constexpr unsigned STAGING_SIZE = 128;

    explicit CMRHiEncoderC(BSS::BIO::WriterC* port = nullptr) : m_port(port) {}
    CMRHiEncoderC(const CMRHiEncoderC& other);
    CMRHiEncoderC& operator=(const CMRHiEncoderC& other);

    void setWritePort(BSS::BIO::WriterC* port) { m_port = port; }
    void setLogWriter(BSS::BIO::WriterC* log) { m_log = log; }
    void applySettings(const structCMREncSettings* settings) { m_carriageReturn = settings->bCarriageReturn; }
    // Writes the 6-byte header of types 1 and 2 and moves the cursor past it.
    static void fillHeader1_2(unsigned char*& cursor, const CMR1_2HdrT& header, unsigned char messageType);

    void procCMR0(const CMR0HdrT* header, const CMR0ChanT* entries, unsigned count) override;
    void procCMR1(const CMR1MsgT* message) override;
    void procCMR2(const CMR2MsgT* message) override;
    void procArvena7_0(const Arvena7_0HdrT* header, const Arvena7_0ChanT* entries, unsigned count) override;
    void procArvena7_1(const Arvena7_1MsgT* message) override;
    void procCMRPlus1(const CMRPlus1MsgT* message) override;
    void procCMRPlus2(const CMRPlus2MsgT* message) override;
    void procCMRPlus3(const CMRPlus3MsgT* message) override;
    void scheduleScrollingMsg(bool restart, unsigned char stationId) override;

protected:
    void endOfMsg();

private:
    // Frames `dataLength` bytes at buffer + 4 and writes the packet out; data
    // beyond the 255 bytes a packet can hold are not sent.
    void output(unsigned char* buffer, unsigned dataLength, unsigned char type, unsigned short bufferSize);
    void copyFrom(const CMRHiEncoderC& other);

    BSS::BIO::WriterC* m_port = nullptr;
    BSS::BIO::WriterC* m_log = nullptr;
    bool m_carriageReturn = false;
    // CMR+ blocks: 1 at 0 (6 bytes), 2 at 6 (21 bytes), 3 at 27.
    unsigned char m_staging[STAGING_SIZE] = {};
    bool m_present[3] = {false, false, false};
    unsigned char m_transmit[STAGING_SIZE] = {};
    unsigned m_total = 0;
    unsigned m_position = 255; // 255: nothing prepared
    unsigned char m_nextPage = 0;
    unsigned char m_lastPage = 0;
    BSS::TSK::MutexC m_mutex;
};

} // namespace CIO::CMR
