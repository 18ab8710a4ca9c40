#pragma once
// One of the three network ports: a byte port whose reading and writing go
// to a TCP/IP server or client, chosen by its configuration. The port owns
// the server (with its reading task) or the client and drives their life
// cycle as components of its container.
#include "Bss/Bss_Bio/BSS_BIO_InBetweenPortBase.h"
#include "Bss/Bss_Net/BSS_NET_NetTypes.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"

namespace BSS::NET {

class NetPortControllerC;
class NetPortTaskC;

class NetPortC : public BSS::BIO::InBetweenPortBaseC, public BSS::TSK::SysComponentContainerC {
public:
    static constexpr unsigned char TASK_ID_BASE = 32;

    explicit NetPortC(unsigned char portNumber);
    ~NetPortC() override;

    virtual bool isOnline();
    virtual BSS::TSK::SubjectC* getOnlineSubject() { return &m_onlineSubject; }

    void connect(NetPortControllerC& controller);
    void disconnect(NetPortControllerC& controller);
    // RC_OK, or the controller's refusal of the port or of the settings.
    [[nodiscard]] long setConfig(const NetPortCfgT& config);
    unsigned char getMode();
    unsigned char getOnlineState();
    [[nodiscard]] long connectTcpIp();
    [[nodiscard]] long disconnectTcpIp();
    unsigned char getPortNumber() const { return m_uiNetPortNumber; }

private:
    // Leaves server or client mode: the controller entry is cleared and the
    // server, its task or the client are stopped and deleted.
    void tearDown();
    void releaseParts();
    // Enters the port and its settings in the controller's table, if any.
    [[nodiscard]] long enterInController(const NetPortCfgT& config, unsigned char index);

    unsigned char m_uiNetPortNumber;
    NetPortControllerC* m_controller = nullptr;
    // Held while the parts are added to or removed from the children and
    // while the container walks the server, its task and the client (a mode
    // changed meanwhile by setConfig, from the configuration, waits until the
    // walk is done); taken before m_mutex. The tasks walked never take it, so
    // a walk that waits for them can hold it.
    BSS::TSK::MutexC m_childrenLock;
    BSS::TSK::MutexC m_mutex;
    BssNetPort m_entry;
    NetPortTaskC* m_task = nullptr;
    BSS::TSK::SubjectC m_onlineSubject;
};

} // namespace BSS::NET
