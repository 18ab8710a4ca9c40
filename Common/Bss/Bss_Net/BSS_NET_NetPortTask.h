#pragma once
// The reading task of a server port: sets the server up, accepts its
// client, receives and hands the bytes to the port's consumers, and shuts
// the connection down when asked or when the client leaves.
#include "Bss/Bss_Hal/BSS_HAL_ReaderBase.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_Task.h"

#include <atomic>
#include <cstdint>

namespace BSS::TSK {
class SubjectC;
}

namespace BSS::NET {

class NetTcpIpServerC;
class NetTcpIpClientC;

class NetPortTaskC : public BSS::TSK::TaskC, public BSS::HAL::ReaderBaseC {
public:
    static constexpr long PASS_WAIT_MS = 1000;
    static constexpr unsigned char SETUP_RETRY_PASSES = 5;
    static constexpr unsigned short RECEIVE_SIZE = 1024;

    // A port task serves a server only; a client is a programming error.
    NetPortTaskC(NetTcpIpServerC* server, NetTcpIpClientC* client, unsigned char taskId, short readerArgument,
                 BSS::TSK::SubjectC* subject);
    ~NetPortTaskC() override;

    void main() override;
    void mainServer();
    // A task started again runs its loop again.
    void start(BSS::TSK::StartModeT mode) override;
    // The loop ends at the end of its current pass.
    void stop(BSS::TSK::StopModeT mode) override;
    void setEnableFlag(bool enabled) { m_enabled = enabled; }
    bool isActive() override { return isRunning(); }
    void discardRd() override {}

    // Hands received bytes to the consumers (task thread).
    void deliver(const unsigned char* data, unsigned short length) { handleToConsumers(data, length); }

    void setStopConnectionFlag(bool value);
    void setIsConnectionClosed(bool value);
    void setIsNewServerConnection(bool value);
    void setIsNewClientConnection(bool value);
    // Notifies (1, 1) or (0, 0) on the port's subject when the flag changes.
    void setIsConnectionActive(bool value);
    void setExitTask(bool value);
    void setRemoteShutDown(bool value);
    bool getStopConnectionFlag();
    bool getIsConnectionClosed();
    bool getIsNewServerConnection();
    bool getIsNewClientConnection();
    bool getIsConnectionActive();
    bool getExitTask();
    bool getRemoteShutDown();

protected:
    void updateReadLimits(short, const unsigned char (*)[32], bool) override {}
    void openR() override {}
    void closeR() override {}

private:
    bool getFlag(const bool& flag);
    void setFlag(bool& flag, bool value);

    NetTcpIpServerC* m_server;
    uint16_t m_mode;
    std::atomic<bool> m_enabled{true};
    uint8_t m_waitCounter = 0;
    BSS::TSK::SubjectC* m_subject;
    BSS::TSK::MutexC m_flagMutex;
    bool m_stopConnection = false;
    bool m_connectionClosed = false;
    bool m_newServerConnection = true;
    bool m_newClientConnection = false;
    bool m_connectionActive = false;
    bool m_exitTask = false;
    bool m_remoteShutDown = false;
};

} // namespace BSS::NET
