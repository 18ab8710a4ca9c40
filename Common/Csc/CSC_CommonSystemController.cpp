/*
 * Runs the system monitor as a component of the controller and passes connections and link changes
 * on to the status controller. Each forwarding call asks the virtual getCommonStatusController
 * anew and does nothing further when it answers null. The constructor and destructor keep the
 * single static instance pointer. Start and stop go through the component container first and then
 * deal with the monitor's requests.
 */
#include "Csc/CSC_CommonSystemController.h"

#include "Bss/Bss_Net/BSS_BasicSysServiceController.h"
#include "Bss/Bss_Tim/BSS_TIM_SysTime.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Csc/CSC_SystemMonitorer.h"

namespace CSC {

// Written only by the constructor and the destructor, without a lock, so controllers have to be
// created and destroyed while no other task uses the instance.
CommonSystemControllerC* CommonSystemControllerC::c_poInstance = nullptr;

// getCommonStatusController is pure virtual here and must not be called from this constructor or
// the destructor, since the derived part does not exist at those times.
CommonSystemControllerC::CommonSystemControllerC() : m_systemMonitorer(std::make_unique<SystemMonitorerC>())
{
    addComponent(m_systemMonitorer->getTask());
    // Should the panic call return, the second object lives on with its own monitor registered,
    // but c_poInstance still points to the first.
    if (c_poInstance != nullptr) {
        SYS_panicRel("c_poInstance == NULL", SYS_PANIC_TYPE, 0, 0, "CSC_CommonSystemController", __LINE__);
        return;
    }
    c_poInstance = this;
}

CommonSystemControllerC::~CommonSystemControllerC()
{
    // A refused second controller also runs this destructor. Without the comparison it would clear
    // the pointer to the first one, which is still in use.
    if (c_poInstance == this) {
        c_poInstance = nullptr;
    }
    // The base container outlives m_systemMonitorer, as members are destroyed before base classes,
    // so the task has to be taken out before the monitor is deleted.
    removeComponent(m_systemMonitorer->getTask());
}

void CommonSystemControllerC::start(BSS::TSK::StartModeT mode)
{
    SysComponentContainerC::start(mode);
    // The first request on the monitor's own task, whose queue was just started.
    SYS_PANIC_UNLESS_OK(m_systemMonitorer->requestStart());
}

void CommonSystemControllerC::stop(BSS::TSK::StopModeT mode)
{
    // The container is told to stop its components, the monitor's task among them, before the
    // monitor's requests are detached. This mirrors start, which makes the first request only
    // after the container.
    SysComponentContainerC::stop(mode);
    m_systemMonitorer->detachRequests();
}

void CommonSystemControllerC::connect(POS::PositionEngineC& engine)
{
    // The pointer is fetched on each call and not cached, because the firmware may have no status
    // controller at one time and one later.
    if (CommonStatusControllerC* status = getCommonStatusController()) {
        status->connect(engine);
    }
}

void CommonSystemControllerC::connect(CCF::CommonConfiguratorC& configurator)
{
    if (CommonStatusControllerC* status = getCommonStatusController()) {
        status->connect(configurator);
    }
}

void CommonSystemControllerC::connect(BSS::BasicSysServiceControllerC& services)
{
    // The monitor gets the memory device controller whether or not a status controller exists.
    // Both getters are followed without a null test, so the services must have their hardware and
    // memory device controllers set up before this call.
    m_systemMonitorer->connect(*services.getCommonHardwareController()->getMemDeviceController());
    if (CommonStatusControllerC* status = getCommonStatusController()) {
        status->connect(services);
    }
}

void CommonSystemControllerC::connect(CDV::DeviceDataControllerC& deviceData)
{
    if (CommonStatusControllerC* status = getCommonStatusController()) {
        status->connect(deviceData);
    }
}

void CommonSystemControllerC::disconnect(CDV::DeviceDataControllerC& deviceData)
{
    if (CommonStatusControllerC* status = getCommonStatusController()) {
        status->disconnect(deviceData);
    }
}

void CommonSystemControllerC::disconnect(POS::PositionEngineC& engine)
{
    if (CommonStatusControllerC* status = getCommonStatusController()) {
        status->disconnect(engine);
    }
}

void CommonSystemControllerC::disconnect(BSS::BasicSysServiceControllerC& services)
{
    if (CommonStatusControllerC* status = getCommonStatusController()) {
        status->disconnect(services);
    }
}

long CommonSystemControllerC::attachRtmeOutController(CDV::REL::RtmeOutControllerC* output)
{
    CommonStatusControllerC* status = getCommonStatusController();
    return status != nullptr ? status->attachRtmeOutController(output) : CPI::RC_OK;
}

long CommonSystemControllerC::detachRtmeOutController(CDV::REL::RtmeOutControllerC* output)
{
    CommonStatusControllerC* status = getCommonStatusController();
    return status != nullptr ? status->detachRtmeOutController(output) : CPI::RC_OK;
}

void CommonSystemControllerC::detachAllRtmeOutControllers()
{
    if (CommonStatusControllerC* status = getCommonStatusController()) {
        status->detachAllRtmeOutControllers();
    }
}

long CommonSystemControllerC::attachRtmeInController(CDV::REL::RtmeInControllerC* input)
{
    CommonStatusControllerC* status = getCommonStatusController();
    return status != nullptr ? status->attachRtmeInController(input) : CPI::RC_OK;
}

long CommonSystemControllerC::detachRtmeInController(CDV::REL::RtmeInControllerC* input)
{
    CommonStatusControllerC* status = getCommonStatusController();
    return status != nullptr ? status->detachRtmeInController(input) : CPI::RC_OK;
}

void CommonSystemControllerC::detachAllRtmeInControllers()
{
    if (CommonStatusControllerC* status = getCommonStatusController()) {
        status->detachAllRtmeInControllers();
    }
}

long CommonSystemControllerC::attachPPPController(CDV::NET::PPPControllerC* ppp)
{
    CommonStatusControllerC* status = getCommonStatusController();
    return status != nullptr ? status->attachPPPController(ppp) : CPI::RC_OK;
}

long CommonSystemControllerC::detachPPPController(CDV::NET::PPPControllerC* ppp)
{
    CommonStatusControllerC* status = getCommonStatusController();
    return status != nullptr ? status->detachPPPController(ppp) : CPI::RC_OK;
}

void CommonSystemControllerC::detachAllPPPControllers()
{
    if (CommonStatusControllerC* status = getCommonStatusController()) {
        status->detachAllPPPControllers();
    }
}

void CommonSystemControllerC::idLoggerWithTime(unsigned long id, const char* text)
{
    // The time is taken before any formatting or log output, so the entry shows when the call was
    // made.
    const unsigned long now = BSS::TIM::SysTimeC::getSysTime();
    if (text == nullptr) {
        // A single space stands in for the missing text and keeps three fields on the line: id 7
        // at 1200 ms gives "7, ,1200".
        m_timeLogger.logPrintf("%ld, ,%ld\n", static_cast<long>(id), static_cast<long>(now));
    } else {
        // The text is written as it is, so a comma or line break in it would shift the fields for
        // whoever parses the log.
        m_timeLogger.logPrintf("%ld,%s,%ld\n", static_cast<long>(id), text, static_cast<long>(now));
    }
}

} // namespace CSC
