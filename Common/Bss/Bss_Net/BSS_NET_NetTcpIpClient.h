#pragma once
// The TCP/IP client of a network port: connects to the configured remote
// address and port through its state machine, receives on its own command
// task and hands the bytes to the port's consumers.
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Bss/Bss_Hal/BSS_HAL_ReaderBase.h"
#include "Bss/Bss_Net/BSS_NET_NetTypes.h"
#include "Bss/Bss_Net/BSS_NET_TcpIpClientStateMachine.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"

#include <memory>

namespace OS {
class TcpSocketC;
}

namespace BSS::NET {

class NetTcpIpClientC : public BSS::BIO::WriterC,
                        public BSS::HAL::ReaderBaseC,
                        public BSS::TSK::SysComponentContainerC {
public:
    static constexpr unsigned short QUEUE_LENGTH = 48;
    static constexpr long RECEIVE_WAIT_MS = 500;
    static constexpr long SEND_WAIT_MS = 500;
    static constexpr unsigned short RECEIVE_SIZE = 1024;

    NetTcpIpClientC(unsigned char taskId, BSS::TSK::SubjectC& subject);
    ~NetTcpIpClientC() override;

    // Takes a configuration of mode 1.
    long setPortConfig(const NetPortCfgT* config, bool enabled);
    [[nodiscard]] long getPortStatus(PortStatus& status);
    [[nodiscard]] long connectTcpIp();
    [[nodiscard]] long disconnectTcpIp();
    bool isOnline() { return m_stateMachine.isOnline(); }
    unsigned char getOnlineState() { return m_stateMachine.getOnlineState(); }
    bool isActive() override { return m_task.isRunning(); }
    void start(BSS::TSK::StartModeT mode) override;
    void stop(BSS::TSK::StopModeT mode) override;
    [[nodiscard]] long write(const unsigned char* data, unsigned short length) override;
    void discardWr() override {}
    void discardRd() override {}

    // Socket level, on the client's task (writeData under the state
    // machine's mutex). RC_OK connected, RC_TIME_OUT still connecting,
    // RC_NOTOK failed.
    [[nodiscard]] long setupConnection();
    [[nodiscard]] long waitForConnection(long milliseconds);
    // RC_OK when bytes arrived (handed to the consumers) or none arrived in
    // time; RC_NOTOK when the connection is gone.
    [[nodiscard]] long recvData();
    [[nodiscard]] long writeData(const unsigned char* data, unsigned short length);
    void shutdownConnection(bool graceful);
    void onConnectionEstablished();

protected:
    void updateReadLimits(short, const unsigned char (*)[32], bool) override {}
    void openR() override {}
    void closeR() override {}

private:
    BSS::TSK::MutexC m_mutex;
    BSS::TIM::GpsC m_connectionTime;
    uint32_t m_bytesReceived = 0;
    uint32_t m_bytesSent = 0;
    NetPortCfgT m_config;
    BSS::TSK::CommandTaskC m_task;
    TcpIpClientStateMachineC m_stateMachine;
    std::unique_ptr<OS::TcpSocketC> m_socket;
};

} // namespace BSS::NET
