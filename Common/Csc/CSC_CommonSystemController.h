#pragma once
// The platform half of the firmware's system controller: the system
// monitor task, the timing log and the one instance through which the
// platform reaches the controller. Connections that concern the live
// status of the receiver are forwarded to the status controller that the
// firmware's controller owns.
#include "Bss/Bss_Dbg/BSS_DBG_DbgLogFile.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"

#include <memory>

namespace BSS {
class BasicSysServiceControllerC;
}
namespace CCF {
class CommonConfiguratorC;
}
namespace CDT {
class DatControllerC;
}
namespace CDV {
class DeviceDataControllerC;
}
namespace CDV::NET {
class PPPControllerC;
}
namespace CDV::REL {
class RtmeInControllerC;
class RtmeOutControllerC;
} // namespace CDV::REL
namespace POS {
class PositionEngineC;
}

namespace CSC {

class CommonStatusControllerC;
class SystemMonitorerC;

class CommonSystemControllerC : public BSS::TSK::SysComponentContainerC {
public:
    // A second controller while one exists is reported and refused: the
    // first stays the instance.
    CommonSystemControllerC();
    ~CommonSystemControllerC() override;
    CommonSystemControllerC(const CommonSystemControllerC&) = delete;
    CommonSystemControllerC& operator=(const CommonSystemControllerC&) = delete;

    void start(BSS::TSK::StartModeT mode) override;
    void stop(BSS::TSK::StopModeT mode) override;

    // The firmware's status controller; null while it has none.
    virtual CommonStatusControllerC* getCommonStatusController() = 0;

    void connect(POS::PositionEngineC& engine);
    void connect(CCF::CommonConfiguratorC& configurator);
    void connect(BSS::BasicSysServiceControllerC& services);
    void connect(CDV::DeviceDataControllerC& deviceData);
    void disconnect(POS::PositionEngineC& engine);
    void disconnect(BSS::BasicSysServiceControllerC& services);
    void disconnect(CDV::DeviceDataControllerC& deviceData);
    void connect(CDT::DatControllerC* datController) { m_datController = datController; }
    CDT::DatControllerC* getDatController() const { return m_datController; }

    // Correction links started or stopped, kept by the status controller.
    // Without a status controller they answer RC_OK and do nothing.
    [[nodiscard]] virtual long attachRtmeOutController(CDV::REL::RtmeOutControllerC* output);
    [[nodiscard]] virtual long detachRtmeOutController(CDV::REL::RtmeOutControllerC* output);
    virtual void detachAllRtmeOutControllers();
    [[nodiscard]] virtual long attachRtmeInController(CDV::REL::RtmeInControllerC* input);
    [[nodiscard]] virtual long detachRtmeInController(CDV::REL::RtmeInControllerC* input);
    virtual void detachAllRtmeInControllers();

    // A PPP link started or stopped: the network status keeps the one link
    // (RC_OVERFLOW while another is attached, RC_NA when detaching another).
    // Without a status controller both answer RC_OK and do nothing.
    [[nodiscard]] virtual long attachPPPController(CDV::NET::PPPControllerC* ppp);
    [[nodiscard]] virtual long detachPPPController(CDV::NET::PPPControllerC* ppp);
    void detachAllPPPControllers();

    // One line "<id>,<text>,<system ms>" in the "TimeLogger" log.
    void idLoggerWithTime(unsigned long id, const char* text);

    SystemMonitorerC* getSystemMonitorer() { return m_systemMonitorer.get(); }

protected:
    static CommonSystemControllerC* getCommonSystemController() { return c_poInstance; }

private:
    static CommonSystemControllerC* c_poInstance;

    BSS::DBG::DbgLogFileC m_timeLogger{"TimeLogger"};
    CDT::DatControllerC* m_datController = nullptr;
    std::unique_ptr<SystemMonitorerC> m_systemMonitorer;
};

} // namespace CSC
