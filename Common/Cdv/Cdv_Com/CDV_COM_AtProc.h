#pragma once
// The reply collector of one AT request: the port's exclusive consumer while
// the request waits. It gathers the reply text, has the device judge each
// complete line after the first (the echo of the command, or the empty line
// of a device that does not echo) and signals the requester once a line was
// accepted or the buffer is full.
#include "Bss/Bss_Bio/BSS_BIO_ReadConsumer.h"
#include "Bss/Bss_Bio/BSS_BIO_XferProc.h"

#include <atomic>
#include <memory>

namespace BSS::BIO {
class SimpleBufferC;
}

namespace CDV::COM {

class CDDeviceBaseC;

// It listens only as the port's exclusive consumer, which its user takes
// back before it ends (the swap waits for a delivery in progress); it never
// attaches to a reader.
class AtProcC : public BSS::BIO::ReadConsumerC, public BSS::BIO::XferProcBaseC {
public:
    // The reply goes to `reply` when given, else to a buffer of its own.
    AtProcC(CDDeviceBaseC* device, BSS::BIO::SimpleBufferC* reply);
    ~AtProcC() override;
    AtProcC(const AtProcC&) = delete;
    AtProcC& operator=(const AtProcC&) = delete;

    // On the port's reader task.
    void procReadData(const unsigned char* data, unsigned short length) override;

    // RC_TIME_OUT while no line was accepted.
    [[nodiscard]] long getStatus() const { return m_status; }
    unsigned short getLineCount() const { return m_lineCount; }

private:
    // The read limits ask for the free room of the buffer (at least 1).
    void updateLimits();
    void judgeLines();

    CDDeviceBaseC* m_device;
    std::unique_ptr<BSS::BIO::SimpleBufferC> m_ownBuffer;
    char* m_text;
    unsigned short m_size;
    std::atomic<long> m_status;
    unsigned short m_lineCount = 0;
    unsigned short m_fill = 0;
    unsigned short m_lineStart = 0;
    unsigned short m_scan = 0; // where the search for the next line end goes on
};

} // namespace CDV::COM
