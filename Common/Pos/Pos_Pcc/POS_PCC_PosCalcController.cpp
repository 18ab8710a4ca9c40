/*
 * Runs the position calculation as a set of commands on one task. The constructor builds the
 * calculation objects, publishes plain pointers to them through calcObjects and makes one command
 * generator per observed subject. The start command attaches these generators and loads the
 * configuration; from then on observation commands convert an epoch and pass it to the
 * calculation, while configuration commands fetch the current settings and apply them. The objects
 * are owned at file level, so the destructor stops the task first, then withdraws the published
 * pointers and finally destroys what they pointed to.
 */
#include "Pos/Pos_Pcc/POS_PCC_PosCalcController.h"

#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/BSS_TSK_ObserverCmdGen.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Cal/CCalEngine.h"
#include "Pos/Pos_Cal/CPreProcessing.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_CTL_PosRequests.h"
#include "Pos/Pos_Ctl/POS_CTL_StationObs.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Pos/Pos_Pcc/POS_PCC_Calc.h"
#include "Pos/Pos_Pcc/POS_PCC_NswCfg.h"
#include "Pos/Pos_Pcc/POS_PCC_Objects.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"

#include <new>

namespace POS::PCC {

using namespace CPI;
using BSS::TSK::SubjectC;

namespace {

// The name under which the engines read their debug configuration file.
constexpr const char* ENGINE_CONFIG_NAME = "*** rizuziv.def ***";
constexpr uint8_t POS_CALC_CONTROLLER_KIND_ROVER = 1;
constexpr uint8_t KIND_REFERENCE = 2;
constexpr int PREPROCESSOR_ROVER = 1;
constexpr int PREPROCESSOR_REFERENCE = 2;

// The objects of the position calculation, created by the controller.
std::unique_ptr<POS_PCC_CCalc> g_calc;
// Rover and reference each have their own conversion state, so epochs of one stream do not disturb
// the state of the other.
std::unique_ptr<POS::CTL::SlotStateT> g_roverSlots;
std::unique_ptr<POS::CTL::SlotStateT> g_referenceSlots;
std::unique_ptr<POS_PCC_CNswCfg> g_nswCfg;
std::unique_ptr<CPreProcessing> g_roverPreProc;
std::unique_ptr<CPreProcessing> g_referencePreProc;

std::unique_ptr<POS::CTL::SlotStateT> makeSlotState()
{
    auto state = std::make_unique<POS::CTL::SlotStateT>();
    POS::CTL::initSlotState(state.get());
    return state;
}

bool anyOutputRate()
{
    // Asks the request store rather than the calculation, so it sees the rates of all slots as
    // they are now.
    for (int slot = 0; slot < POS::REF::OUT_REQUEST_SLOTS; ++slot) {
        if (POS::REF::getOutRate(slot) != 0) {
            return true;
        }
    }
    return false;
}

// Both settings are needed: RTK without real-time input leaves the ambiguity check off.
bool ambCheckActive(const POS_REF_RTIME_CFG& cfg) { return cfg.rt_input != 0 && cfg.rtk_enabled != 0; }

} // namespace

PosCalcControllerC::PosCalcControllerC() : m_task(std::make_unique<BSS::TSK::CommandTaskC>(TASK_ID, QUEUE_LENGTH))
{
    // In the order the observers are attached.
    const BSS::TSK::Param0T handlers[OBSERVERS] = {
        &PosCalcControllerC::onRoverObservation,     &PosCalcControllerC::onReferenceObservation,
        &PosCalcControllerC::onRealtimeConfig,       &PosCalcControllerC::onReferenceParameters,
        &PosCalcControllerC::onVirtualRefCorrection, &PosCalcControllerC::onAntennaInfo,
        &PosCalcControllerC::onReferencePosition,    &PosCalcControllerC::onInterpolationRequest,
        &PosCalcControllerC::onOutObsRequest,        &PosCalcControllerC::onPeriodicRequest,
        &PosCalcControllerC::onMinSatElev,           &PosCalcControllerC::onInvalidReference,
        &PosCalcControllerC::onControlConfig,        &PosCalcControllerC::onStart};
    // Handler i is later attached to subject i in attachObservers. A new observer therefore needs
    // a larger OBSERVERS and an entry at the same position in both arrays; a missing entry would
    // be a null pointer.
    for (int i = 0; i < OBSERVERS; ++i) {
        m_observers[i] = std::make_unique<BSS::TSK::ObserverCmdGenC>(handlers[i], m_task.get(), this);
    }
    addComponent(m_task.get());
    // The engines' stores are shared between tasks under their locks: an
    // engine whose locks could not be made (memory exhausted) cannot run.
    if (getCheckEngine()->position.init(ENGINE_CONFIG_NAME) != 0 ||
        getMainEngine()->position.init(ENGINE_CONFIG_NAME) != 0) {
        // Thrown before the calculation objects are made and published.
        throw std::bad_alloc();
    }
    g_calc = std::make_unique<POS_PCC_CCalc>();
    g_roverSlots = makeSlotState();
    g_referenceSlots = makeSlotState();
    g_nswCfg = std::make_unique<POS_PCC_CNswCfg>();
    // Both preprocessors keep to the main engine and are told apart by their number, so they are
    // made after its initialisation has succeeded.
    g_roverPreProc = std::make_unique<CPreProcessing>(getMainEngine(), PREPROCESSOR_ROVER, "POS_Rov");
    g_referencePreProc = std::make_unique<CPreProcessing>(getMainEngine(), PREPROCESSOR_REFERENCE, "POS_Ref");
    // The published pointers are borrowed; ownership stays with the file-level pointers above.
    CalcObjectsT& objects = calcObjects();
    objects.poCalc = g_calc.get();
    objects.poNswCfg = g_nswCfg.get();
    objects.poRovPreProc = g_roverPreProc.get();
    objects.poRefPreProc = g_referencePreProc.get();
    // Publishes the address of the member, not its value, so a change made by onRealtimeConfig is
    // visible without publishing again. The pointer must not outlive this controller.
    objects.pbAmbCheckActive = &m_bAmbCheckActive;
}

PosCalcControllerC::~PosCalcControllerC()
{
    // No command may run once the objects it works on are gone.
    m_task->stopWithin(BSS::TSK::CommandTaskC::STOP_ON_DESTRUCTION_MS);
    // The pointers are cleared before the objects are destroyed, so that a lookup in between finds
    // null instead of a dangling address.
    CalcObjectsT& objects = calcObjects();
    objects.poCalc = nullptr;
    objects.poNswCfg = nullptr;
    objects.poRovPreProc = nullptr;
    objects.poRefPreProc = nullptr;
    objects.pbAmbCheckActive = nullptr;
    // The preprocessors were built on the main engine and therefore go before its cleanup.
    g_roverPreProc.reset();
    g_referencePreProc.reset();
    g_nswCfg.reset();
    g_roverSlots.reset();
    g_referenceSlots.reset();
    g_calc.reset();
    getCheckEngine()->position.cleanup();
    getMainEngine()->position.cleanup();
    // The task object still exists here, since members are destroyed after the destructor body.
    removeComponent(m_task.get());
}

void PosCalcControllerC::start(BSS::TSK::StartModeT mode)
{
    SysComponentContainerC::start(mode);
    // The attach flag 1 makes onStart connect the observers, which happens on the task and not in
    // the caller's context. A refused request is a panic, because without this command the task
    // would never receive any work.
    SYS_PANIC_UNLESS_OK(m_task->requestExecution(&PosCalcControllerC::onStart, this, 1, 0)); // empty queue at start
}

void PosCalcControllerC::stop(BSS::TSK::StopModeT mode)
{
    // Detaching comes first, so that no further notifications are turned into commands while the
    // task is being stopped.
    for (auto& observer : m_observers) {
        observer->detach();
    }
    SysComponentContainerC::stop(mode);
}

void PosCalcControllerC::execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param)
{
    // The queued command carries the handler given to its observer in the constructor; this turns
    // it back into a member call on the task.
    dispatch(param0, event, param);
}

void PosCalcControllerC::attachObservers()
{
    SubjectC* const subjects[OBSERVERS] = {POS::ROV::getObservationSubject(),
                                           POS::REF::getObservationSubject(),
                                           POS::REF::getRealtimeCfgSubject(),
                                           POS::REF::getParamSubject(),
                                           POS::REF::getCorrectionSubject(),
                                           POS::CTL::getAntennaSubject(),
                                           POS::REF::getCoordinatesSubject(),
                                           POS::CTL::getInterpolRequestSubject(),
                                           POS::REF::getOutRequestSubject(),
                                           POS::CTL::getPeriodicRequestSubject(),
                                           POS::SAT::getMinElevSubject(),
                                           POS::REF::getInvalidRefSubject(),
                                           POS::CTL::getConfigSubject(),
                                           m_task->getOverflowSubject()};
    // The pairing is by index alone. Index 2, for example, joins the real-time configuration
    // subject to onRealtimeConfig, and index 13 joins the task's own overflow subject to onStart,
    // which then reloads the state.
    for (int i = 0; i < OBSERVERS; ++i) {
        m_observers[i]->attach(subjects[i]);
    }
}

void PosCalcControllerC::onRoverObservation(unsigned short selector, unsigned long)
{
    POS_OBSERVATION observation{};
    // The command carries only a selector, and the observation is fetched when the command runs.
    // If it cannot be read then, the epoch is skipped.
    if (POS_ROV_GetObservation(selector, &observation) != RC_OK) {
        return;
    }
    POS::CTL::StationObsT station{};
    POS::CTL::ObsFrameT frame{};
    if (POS::CTL::observationToStation(g_roverSlots.get(), observation, false, &station, &frame) != RC_OK) {
        return;
    }
    POS::CTL::dumpStationObs(&station, 1, m_rovLog);
    // A refused epoch has failed the requests that waited on it already.
    (void)g_calc->processEpoch(POS_CALC_CONTROLLER_KIND_ROVER, station, frame);
}

void PosCalcControllerC::onReferenceObservation(unsigned short selector, unsigned long)
{
    POS_OBSERVATION observation{};
    if (POS_REF_GetObservation(selector, &observation) != RC_OK) {
        return;
    }
    // Noted before the conversion, so that an observation which fails to convert still counts as a
    // sign of life in the link watch.
    g_calc->obsSync().noteReferenceArrival(observation.status2);
    POS::CTL::StationObsT station{};
    POS::CTL::ObsFrameT frame{};
    if (POS::CTL::observationToStation(g_referenceSlots.get(), observation, true, &station, &frame) != RC_OK) {
        return;
    }
    m_refLog.logPrintf("\n--- REFERENCE-IN STATION_OBSERVATION ---\n");
    POS::CTL::dumpStationObs(&station, 1, m_refLog);
    // A reference epoch that cannot be used yet waits for the next one.
    (void)g_calc->processEpoch(KIND_REFERENCE, station, frame);
}

void PosCalcControllerC::onRealtimeConfig(unsigned short, unsigned long)
{
    POS_REF_RTIME_CFG cfg{};
    // The notification carries no data; the current settings are read when the command runs.
    // Several queued changes therefore simply apply the newest state again.
    SYS_PANIC_UNLESS_OK(POS_REF_GetRealtimeCfg(&cfg));
    g_nswCfg->applyRealtimeConfig(cfg);
    m_bAmbCheckActive = ambCheckActive(cfg);
}

void PosCalcControllerC::onReferenceParameters(unsigned short, unsigned long stationId)
{
    POS_REF_PARAMETERS parameters{};
    // If the parameters cannot be read, the ones applied earlier stay in force.
    if (POS_REF_GetParameters(static_cast<uint32_t>(stationId), &parameters) == RC_OK) {
        g_nswCfg->applyReferenceParameters(parameters);
    }
}

void PosCalcControllerC::onVirtualRefCorrection(unsigned short, unsigned long stationId)
{
    POS_REF_VR_CORRECTION correction{};
    if (POS::REF::getVirtualRefCorrection(static_cast<uint32_t>(stationId), &correction) == RC_OK) {
        g_nswCfg->applyVirtualRefCorrection(correction);
    }
}

void PosCalcControllerC::onAntennaInfo(unsigned short, unsigned long)
{
    POS_ANT_INFO antenna{};
    SYS_PANIC_UNLESS_OK(POS_CTL_GetAntennaInfo(&antenna));
    g_nswCfg->applyRoverAntenna(antenna);
}

void PosCalcControllerC::onReferencePosition(unsigned short, unsigned long stationId)
{
    POS_COORDS position{};
    uint32_t id = 0;
    // The identifier used below is the one filled in by this call, not the one from the
    // notification.
    if (POS::REF::getReferencePositionL1(static_cast<uint32_t>(stationId), &position, &id) == RC_OK) {
        g_nswCfg->setReferencePosition(id, position);
    } else {
        g_nswCfg->clearReferencePosition(id);
    }
}

void PosCalcControllerC::onInterpolationRequest(unsigned short handle, unsigned long)
{
    const double time = POS::CTL::getRequestedTime(handle);
    // A negative time or a request the engine refuses is failed at once, so the requester is not
    // left waiting for an answer.
    if (time < 0.0 ||
        getMainEngine()->tools.addRequest(static_cast<uint8_t>(g_nswCfg->ownStationIndex()), handle, time) != 0) {
        (void)POS::CTL::failInterpolated(handle); // withdrawn meanwhile: nobody to tell
    }
}

void PosCalcControllerC::onOutObsRequest(unsigned short event, unsigned long slot)
{
    // Read before anything changes, so that a request which switches the output on here is not
    // checked for switching it off in the same run.
    const bool active = g_nswCfg->isOutputActive();
    uint32_t rate = 0;
    // Any other event leaves the rate at 0, which clears the slot below.
    if (event == POS::REF::OUT_REQUEST_ASKED) {
        rate = POS::REF::getOutRate(static_cast<int>(slot));
        POS_COORDS position{};
        // The output position is taken over when the output is switched on and is not read again
        // for further slots. If it cannot be read, the output stays inactive although the slot
        // still gets its rate.
        if (rate != 0 && !active && POS::REF::getOutPositionL1(&position) == RC_OK) {
            g_nswCfg->setOutputReferencePosition(position);
            g_nswCfg->setOutputActive(true);
        }
    }
    g_calc->setOutObsRate(static_cast<uint8_t>(slot), rate);
    // If slot 3 was the last one running and its rate becomes 0, no slot has a rate left and the
    // output is switched off.
    if (active && !anyOutputRate()) {
        g_nswCfg->setOutputActive(false);
    }
}

void PosCalcControllerC::onPeriodicRequest(unsigned short, unsigned long)
{
    g_calc->setPositionRate(POS::CTL::getPeriodicRate());
}

void PosCalcControllerC::onMinSatElev(unsigned short, unsigned long)
{
    double radians = 0.0;
    // The angle is in radians and is passed on in that unit.
    SYS_PANIC_UNLESS_OK(POS_SAT_GetMinSatElev(&radians));
    g_nswCfg->applyMinElevation(radians);
}

void PosCalcControllerC::onInvalidReference(unsigned short, unsigned long stationId)
{
    g_nswCfg->dropReference(static_cast<uint32_t>(stationId));
    // The stored reference epochs must not be paired with rover epochs once the station is
    // dropped. The reset is done whichever station the notice names.
    g_calc->obsSync().reset();
}

void PosCalcControllerC::onControlConfig(unsigned short, unsigned long)
{
    POS_CTL_CONFIG cfg{};
    SYS_PANIC_UNLESS_OK(POS_CTL_GetConfig(&cfg));
    // One configuration serves three users: the reference usage of the synchronisation, the DOP
    // test and the engine parameters.
    g_calc->obsSync().setRefUsage(cfg.rt_option0);
    g_calc->setDopLimit(cfg.pos_mode, cfg.pos_param);
    g_nswCfg->applyControlConfig(cfg);
}

void PosCalcControllerC::onStart(unsigned short attach, unsigned long)
{
    // After a queue overflow the observers are still attached, so attaching is limited to the
    // start command.
    if (attach != 0) {
        attachObservers();
    }
    g_nswCfg->configureAll();
    POS_REF_RTIME_CFG realtime{};
    POS_CTL_CONFIG control{};
    SYS_PANIC_UNLESS_OK(POS_REF_GetRealtimeCfg(&realtime));
    SYS_PANIC_UNLESS_OK(POS_CTL_GetConfig(&control));
    // These values live outside the station configuration and have to be renewed separately. After
    // an overflow this makes up for configuration commands that were lost; lost epochs are not
    // recovered.
    m_bAmbCheckActive = ambCheckActive(realtime);
    g_calc->obsSync().setRefUsage(control.rt_option0);
    g_calc->setPositionRate(POS::CTL::getPeriodicRate());
    // Slots without a request are set too, with rate 0, so a slot withdrawn while commands were
    // lost does not keep its old rate.
    for (int slot = 0; slot < POS::REF::OUT_REQUEST_SLOTS; ++slot) {
        g_calc->setOutObsRate(static_cast<uint8_t>(slot), POS::REF::getOutRate(slot));
    }
    g_calc->setDopLimit(control.pos_mode, control.pos_param);
}

} // namespace POS::PCC
