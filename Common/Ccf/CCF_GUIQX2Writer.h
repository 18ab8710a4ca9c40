#pragma once
// Sends a screen adaptor's messages out on the active ports: each one is
// framed as QX2 message 249 behind a sequence number of its own.
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"

namespace CCF {

class CommonConfiguratorC;

class GUIQX2WriterC : public BSS::BIO::WriterC {
public:
    static constexpr unsigned char MESSAGE_ID = 249;
    static constexpr unsigned short FRAME_SIZE = 641;
    static constexpr unsigned short MAX_DATA = 633;

    explicit GUIQX2WriterC(CommonConfiguratorC* configurator) : m_poConfigurator(configurator) {}

    // RC_NA for more than MAX_DATA bytes (the sequence number is then kept)
    // or without an interface controller; otherwise the result of sending
    // the frame on the active ports.
    [[nodiscard]] long write(const unsigned char* data, unsigned short length) override;
    void discardWr() override {}

private:
    CommonConfiguratorC* m_poConfigurator;
    BSS::TSK::MutexC m_lock;
    unsigned char m_frame[FRAME_SIZE] = {};
    unsigned char m_uiSequence = 0;
};

} // namespace CCF
