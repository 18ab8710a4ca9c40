/*
 * Links the receiver's RPC stubs to the remote-command server and keeps the pointers through which
 * the handlers reach the receiver's controllers. The connect overloads store those pointers and
 * attach the stub set, start then insists that the four controllers are there, and stop detaches
 * the stubs before it clears them. The pointers are static and atomic because the handlers read
 * them from another task. The serial-port functions pass through to the configurator and answer
 * with a failure value while none is connected.
 */
#include "Rem/REM_COX_CorvoOrdex.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Com/COM_OrdexController.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Rem/REM_COX_RpcTable.h"

namespace REM::COX {

namespace {

constexpr const char* SOURCE = "REM_COX_CorvoOrdex";

} // namespace

std::atomic<CorvoOrdexC*> CorvoOrdexC::c_poCorvoOrdexController{nullptr};
std::atomic<QSS::HAL::HardwareControllerC*> CorvoOrdexC::c_poHwController{nullptr};
std::atomic<QSC::CorvoSystemControllerC*> CorvoOrdexC::c_poCorvoSystemController{nullptr};
std::atomic<QCF::CorvoConfiguratorC*> CorvoOrdexC::c_poCorvoConfigurator{nullptr};
std::atomic<CDV::MEC::MeasEngControllerC*> CorvoOrdexC::c_poMEController{nullptr};

CorvoOrdexC::CorvoOrdexC()
{
    // Only one instance may exist at a time, since the handlers find it through the static
    // pointer. If the panic returns, the newer instance takes over the pointer.
    if (c_poCorvoOrdexController != nullptr) {
        SYS_panicRel("c_poCorvoOrdexController == NULL", SYS_PANIC_TYPE, 0, 0, SOURCE, __LINE__);
    }
    c_poCorvoOrdexController = this;
}

CorvoOrdexC::~CorvoOrdexC()
{
    // After a stop the pointer is null, so this detaches only when the object goes away without
    // having been stopped.
    if (m_poOrdexController != nullptr) {
        // Fails only for a set the server already let go of (its reset clears
        // every slot): gone either way.
        (void)m_poOrdexController->detachServerStubs(m_stubHandle);
    }
    // An instance that has been replaced must not clear the pointer of its successor.
    if (c_poCorvoOrdexController == this) {
        c_poCorvoOrdexController = nullptr;
    }
}

void CorvoOrdexC::init(BSS::TSK::StartModeT mode)
{
    SysComponentContainerC::init(mode);
}

void CorvoOrdexC::start(BSS::TSK::StartModeT mode)
{
    SysComponentContainerC::start(mode);
    // The pointers are read once, while this table is built, so all four connect calls must come
    // before start. Only the first missing one is reported.
    const struct {
        bool missing;
        const char* text;
    } checks[] = {
        {c_poHwController == nullptr, "c_poHwController != 0"},
        {c_poCorvoSystemController == nullptr, "c_poCorvoSystemController != 0"},
        {c_poCorvoConfigurator == nullptr, "c_poCorvoConfigurator != 0"},
        {c_poMEController == nullptr, "c_poMEController != 0"},
    };
    for (const auto& check : checks) {
        if (check.missing) {
            SYS_panicRel(check.text, SYS_PANIC_TYPE, 0, 0, SOURCE, __LINE__);
            return;
        }
    }
}

void CorvoOrdexC::stop(BSS::TSK::StopModeT mode)
{
    // The stubs go first, so that the server no longer calls into this set once the pointers below
    // become null.
    if (m_poOrdexController != nullptr) {
        // Fails only for a set the server already let go of (its reset clears
        // every slot): gone either way.
        (void)m_poOrdexController->detachServerStubs(m_stubHandle);
        m_poOrdexController = nullptr;
    }
    c_poHwController = nullptr;
    c_poCorvoSystemController = nullptr;
    c_poCorvoConfigurator = nullptr;
    c_poMEController = nullptr;
    SysComponentContainerC::stop(mode);
}

void CorvoOrdexC::cleanup(BSS::TSK::StopModeT) {}

void CorvoOrdexC::connect(QSC::CorvoSystemControllerC& systemController)
{
    c_poCorvoSystemController = &systemController;
}

void CorvoOrdexC::connect(QCF::CorvoConfiguratorC& configurator)
{
    c_poCorvoConfigurator = &configurator;
}

void CorvoOrdexC::connect(CDV::MEC::MeasEngControllerC& measEngController)
{
    c_poMEController = &measEngController;
}

void CorvoOrdexC::connect(COM::OrdexControllerC& ordexController)
{
    // The old set has to go before the attach below overwrites m_stubHandle, the only key to it.
    if (m_poOrdexController != nullptr) {
        // Fails only for a set the server already let go of (its reset clears
        // every slot): gone either way.
        (void)m_poOrdexController->detachServerStubs(m_stubHandle);
    }
    m_poOrdexController = &ordexController;
    if (ordexController.attachServerStubs(&dispatchRpc, m_stubHandle) != CPI::RC_OK) {
        SYS_panicRel("RetCode == RC_OK", SYS_PANIC_TYPE, 0, 0, SOURCE, __LINE__);
        // Without an attached set there is no valid handle; the null pointer keeps stop and the
        // destructor from detaching one.
        m_poOrdexController = nullptr;
    }
}

void CorvoOrdexC::connect(QSS::HAL::HardwareControllerC& hardware)
{
    c_poHwController = &hardware;
}

bool CorvoOrdexC::isOrdexPort(unsigned char port)
{
    bool isOrdex = false;
    // The atomic is read once into a local, so a stop on another task can't turn the pointer null
    // between the check and the call.
    QCF::CorvoConfiguratorC* configurator = c_poCorvoConfigurator;
    return configurator != nullptr && configurator->isOrdexPort(port, &isOrdex) == CPI::RC_OK && isOrdex;
}

BSS::HAL::ExtRS232PortC* CorvoOrdexC::getRS232Port(unsigned char port, bool exclusive, bool check)
{
    QCF::CorvoConfiguratorC* configurator = c_poCorvoConfigurator;
    if (configurator == nullptr) {
        return nullptr;
    }
    // With check set, a request for exclusive use of the remote-command port becomes a shared one,
    // so the link that carries the commands isn't taken away from the server.
    if (check && isOrdexPort(port)) {
        exclusive = false;
    }
    return configurator->getRS232Port(port, exclusive);
}

long CorvoOrdexC::releaseRS232Port(unsigned char port)
{
    QCF::CorvoConfiguratorC* configurator = c_poCorvoConfigurator;
    return configurator != nullptr ? configurator->releaseRS232Port(port) : CPI::RC_NA;
}

} // namespace REM::COX
