#pragma once
// Binds a PPP link to the serial byte stream of its device and tells the
// port controller when the PPP interface comes up and goes down. The PPP
// protocol itself is not part of this system: the adapter keeps the link's
// settings and reports no link status.
#include "Bss/Bss_Hal/BSS_HAL_OSPortAdapter.h"
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponent.h"

#include <cstdint>

namespace BSS::NET {

class NetPortControllerC;

struct PPPStatusT {
    uint32_t localAddress = 0;
    uint32_t peerAddress = 0;
    BSS::TIM::GpsC upTime;
};

class PPPAdapterC : public BSS::TSK::SysComponentC {
public:
    static constexpr unsigned TEXT_LENGTH = 50;

    explicit PPPAdapterC(NetPortControllerC* controller) : m_controller(controller) {}

    void init(BSS::TSK::StartModeT mode) override;
    // Reports the PPP interface up at the port controller.
    void start(BSS::TSK::StartModeT mode) override;
    // Reports it down.
    void stop(BSS::TSK::StopModeT mode) override;
    void cleanup(BSS::TSK::StopModeT mode) override;

    void setReader(BSS::BIO::ReaderC* reader) { m_osPort.setReader(reader); }
    void setWriter(BSS::BIO::WriterC* writer) { m_osPort.setWriter(writer); }
    void setIPAddrLocal(unsigned long address, bool notFixed);
    void setIPAddrPeer(unsigned long address, bool notFixed);
    // Keep at most 50 characters.
    void setUsername(const char* name);
    void setPassword(const char* password);
    // RC_NA: no PPP implementation fills a status.
    [[nodiscard]] long getPPPStatus(PPPStatusT* status);

    static void setDebugMode(bool on) { c_bDebugMode = on; }
    static void setDriverDebugMode(bool on) { c_bDriverDebugMode = on; }

    // For inspection.
    int32_t getUnitHandle();
    int16_t getOSPortNumber();
    const char* getUsername() const { return m_username; }
    const char* getPassword() const { return m_password; }

private:
    static bool c_bDebugMode;
    static bool c_bDriverDebugMode;

    NetPortControllerC* m_controller;
    BSS::HAL::OSPortAdapterC m_osPort;
    BSS::TSK::MutexC m_mutex;
    int32_t m_unitHandle = -1;
    int16_t m_osPortNumber = -1;
    uint32_t m_localAddress = 0;
    bool m_localNotFixed = true;
    uint32_t m_peerAddress = 0;
    bool m_peerNotFixed = true;
    char m_username[TEXT_LENGTH + 1] = {};
    char m_password[TEXT_LENGTH + 1] = {};
};

} // namespace BSS::NET
