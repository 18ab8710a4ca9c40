#pragma once
// The TCP/IP server of a network port: listens on the configured local port,
// takes one remote client at a time and carries its bytes. Its reading task
// (NetPortTaskC) receives and hands the bytes to the port's consumers.
#include "Bss/Bss_Bio/BSS_BIO_Reader.h"
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Bss/Bss_Dbg/BSS_DBG_DbgLogFile.h"
#include "Bss/Bss_Net/BSS_NET_NetTypes.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponent.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace OS {
class TcpSocketC;
}

namespace BSS::NET {

class NetPortTaskC;

class NetTcpIpServerC : public BSS::BIO::WriterC, public BSS::BIO::ReaderC, public BSS::TSK::SysComponentC {
public:
    static constexpr long ACCEPT_WAIT_MS = 500;
    static constexpr long RECEIVE_WAIT_MS = 500;
    static constexpr long SEND_WAIT_MS = 500;

    NetTcpIpServerC();
    ~NetTcpIpServerC() override;

    void attachTask(NetPortTaskC* task);
    // Sets the task's enabled flag, then takes a configuration of mode 2.
    long setPortConfig(const NetPortCfgT* config, bool enabled);
    unsigned char getNetInterfType();
    bool isActive() override;
    bool isOnline();
    unsigned char getOnlineState();
    // Server set up := the server could be prepared.
    void start(BSS::TSK::StartModeT mode) override;

    void attach(BSS::BIO::ReadConsumerC* consumer) override;
    void detach(BSS::BIO::ReadConsumerC* consumer) override;
    void detachWhileInCallback(BSS::BIO::ReadConsumerC* consumer) override;
    void discardRd() override {}

    [[nodiscard]] long getPortStatus(PortStatus& status);
    void IncNumberOfConnections();
    void DecNumberOfConnections();
    unsigned short getNumberOfConnections();
    void addReceivedBytes(unsigned long count);
    unsigned long getReceivedBytes();
    void addSendBytes(unsigned long count);
    unsigned long getSendBytes();

    bool bIsServerSetup() const { return m_serverSetup; }
    void SetServerSetup(bool setUp) { m_serverSetup = setUp; }

    // Socket level.
    // Listens on the configured local port (RC_OK when it already does).
    [[nodiscard]] long setupServer();
    long startPort();
    // Stops listening and asks the task to close the connection.
    long stopPort();
    // Waits up to ACCEPT_WAIT_MS for a client from an admitted address.
    [[nodiscard]] long setupSocketConnection();
    // Closes the connection to the client (task thread only).
    [[nodiscard]] long stopSocketConnection();
    // Received bytes, 0 when none arrived in RECEIVE_WAIT_MS, -1 when the
    // client closed the connection (task thread only).
    [[nodiscard]] long receiveData(unsigned char* buffer, unsigned short size);
    // An address lies in one of the configured ranges; without any range
    // every address is admitted.
    bool checkIpAdressRange(uint32_t address);

    // To the connected client; RC_NA without one.
    [[nodiscard]] long write(const unsigned char* data, unsigned short length) override;
    void discardWr() override {}

protected:
    void updateReadLimits(short, const unsigned char (*)[32], bool) override {}
    void openR() override {}
    void closeR() override {}

private:
    std::atomic<bool> m_serverSetup{false};
    NetPortTaskC* m_task = nullptr;
    unsigned short m_connections = 0;
    BSS::TIM::GpsC m_connectionTime;
    BSS::TIM::GpsC m_lastStatusTime;
    uint32_t m_bytesReceived = 0;
    uint32_t m_bytesSent = 0;
    NetPortCfgT m_config;
    char m_remoteAddress[20] = {};
    BSS::TSK::MutexC m_startMutex1;
    BSS::TSK::MutexC m_startMutex2;
    BSS::TSK::MutexC m_configMutex;
    BSS::TSK::MutexC m_counterMutex;
    // The listener is used by the task's accept and by set-up and stop from
    // other threads; the connection is closed only on the task's thread and
    // written under its mutex.
    std::mutex m_listenMutex;
    std::mutex m_connectionMutex;
    std::unique_ptr<OS::TcpSocketC> m_listener;
    std::unique_ptr<OS::TcpSocketC> m_connection;
    BSS::DBG::DbgLogFileC m_log{"tcp-ip"};
};

} // namespace BSS::NET
