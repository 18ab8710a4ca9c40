/*
 * Gathers the receiver's status in one place and answers questions about position, antennas,
 * satellites, realtime links, network and reference station. Its state sits in m_locals: the main
 * lock guards the settings and the engine and hardware pointers, meLock the measurement engine,
 * and realtimeLock the attaching of realtime controllers. Engine, hardware services and
 * measurement engine can arrive in different orders, so each connect or attach hands over the
 * stored settings that the newcomer needs. Setters store a value, pass it to an engine that is
 * present and notify observers where a subject exists; many getters just forward under the lock.
 */
#include "Csc/CSC_CommonStatusController.h"

#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Net/BSS_BasicSysServiceController.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Ccf/CCF_CommonConfigurator.h"
#include "Ccf/CCF_SensorTypeProperties.h"
#include "Cdv/CDV_DeviceDataController.h"
#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngController.h"
#include "Cio/Cio_Qx2/CIO_QX2_Messages.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_LocalUtilities.h"
#include "Csc/Csc_Sta/CSC_STA_CommonStatusLocals.h"
#include "Csc/Csc_Sta/CSC_STA_PendingNotifications.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_CTL_PosRequests.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"

#include <algorithm>
#include <cstring>

namespace CSC {

using BSS::TSK::GuardC;
using CPI::RC_NA;
using CPI::RC_OK;

namespace {

// Event numbers sent by the antenna height subject, so that one subject serves both heights and an
// observer can tell which of them changed.
constexpr unsigned short HEIGHT_EVENT_STATIC = 2;
constexpr unsigned short HEIGHT_EVENT_MOVING = 1;
constexpr unsigned ME_SERIAL_LENGTH = 16;
// Raw carrier-to-noise values count in quarters: a raw 180 becomes 45.0.
constexpr float CN0_SCALE = 0.25f;
constexpr uint8_t COSTAS_VALID = 2;

POS_COORDS coordsOf(double c1, double c2, double c3)
{
    return POS_COORDS{{c1, c2, c3}};
}

// One satellite's carrier-to-noise values of a Costas table.
void setCN0(const POS_OBS_COSTAS_CN0& entry, uint8_t flag, SatStatT& sat, float (&cn0)[2])
{
    // Either of the first two states is enough to mark the satellite as measured; the third entry
    // has no say. The values below are copied whether or not the flag is set, so a reader has to
    // look at the flag first.
    if (entry.state[0] == COSTAS_VALID || entry.state[1] == COSTAS_VALID) {
        sat.flags |= flag;
    }
    // The first value falls back to the second when it is 0, and the other result comes from the
    // third. Raw values of 0, 180 and 120 give 45.0 and 30.0.
    cn0[0] = static_cast<float>(entry.cn0[0] != 0 ? entry.cn0[0] : entry.cn0[1]) * CN0_SCALE;
    cn0[1] = static_cast<float>(entry.cn0[2]) * CN0_SCALE;
}

} // namespace

CommonStatusControllerC::CommonStatusControllerC(BSS::TSK::CommandTaskC& statusTask, LedIC* led)
    : m_locals(std::make_unique<STA::CommonStatusLocalsC>(statusTask, led))
{
}

// Defined here, where the type behind m_locals is complete, because deleting it through the owning
// pointer needs the full type.
CommonStatusControllerC::~CommonStatusControllerC() = default;

// The base container starts first and the reactor last; stop goes through the same two in reverse,
// with the saving of the last position in between.
void CommonStatusControllerC::start(BSS::TSK::StartModeT mode)
{
    SysComponentContainerC::start(mode);
    SYS_PANIC_UNLESS_OK(m_locals->reactor.requestStart()); // fails only on a status queue already overflowing
}

void CommonStatusControllerC::stop(BSS::TSK::StopModeT mode)
{
    m_locals->reactor.stop();
    {
        GuardC guard(m_locals->mainLock);
        double c[3];
        // Without hardware, or when the collection has no last coordinates to give, nothing is
        // written and the coordinates stored earlier stay for the next start. The null test has to
        // come first, since the block below goes through the pointer.
        if (m_locals->hardware != nullptr && m_locals->collection.getLastCoords(c[0], c[1], c[2]) == RC_OK) {
            m_locals->hardware->getNvRamController()->storeInitCoords(c[0], c[1], c[2]);
        }
    }
    SysComponentContainerC::stop(mode);
}

// Brings a newly connected position engine up to date: ambiguity observer, periodic request, start
// coordinates, antenna and reference parameters. What it needs from the shared state is copied
// under the main lock, and the engine calls are made after the lock is released.
void CommonStatusControllerC::connect(POS::PositionEngineC& engine)
{
    STA::CommonStatusLocalsC& l = *m_locals;
    {
        GuardC guard(l.mainLock);
        // Set before anything is sent, so that a setter running from now on sees an engine and
        // passes its value on itself.
        l.engine = &engine;
    }
    l.ambiguityObserver.attach(POS::CTL::getAmbCheckSubject());
    SYS_PANIC_UNLESS_OK(POS_CTL_RegisterPosRequest(&l.periodicRequest));
    double c[3];
    BSS::HAL::HardwareControllerC* hardware = nullptr;
    POS_ANT_INFO antenna{};
    {
        GuardC guard(l.mainLock);
        hardware = l.hardware;
        convertAntennaToPosAntenna(l.activeAntenna, antenna);
    }
    // If the hardware services are not connected yet, this is skipped and connect for the services
    // hands the coordinates over later. Either order of the two connects therefore gives the
    // engine its start position, provided one is stored.
    if (hardware != nullptr && hardware->getNvRamController()->getInitCoords(c[0], c[1], c[2]) == RC_OK) {
        SYS_PANIC_UNLESS_OK(POS_CTL_InitCoords(coordsOf(c[0], c[1], c[2])));
    }
    SYS_PANIC_UNLESS_OK(POS_CTL_SetAntennaInfo(antenna));
    // Takes the main lock itself, so it is called with the lock released.
    SYS_PANIC_UNLESS_OK(setRefParameterCfgInEngine());
}

void CommonStatusControllerC::disconnect(POS::PositionEngineC& engine)
{
    STA::CommonStatusLocalsC& l = *m_locals;
    bool connected = false;
    {
        GuardC guard(l.mainLock);
        connected = l.engine == &engine;
        l.engine = nullptr;
    }
    // Takes back what connect set up, in reverse order: first the periodic request, then the
    // observer.
    if (connected) {
        SYS_PANIC_UNLESS_OK(POS_CTL_UnregisterPosRequest(&l.periodicRequest));
        l.ambiguityObserver.detach();
    }
}

// Makes the hardware known and hands the coordinates stored in its NV-RAM to whichever engines are
// already there. Engines that come later fetch them in their own connect or attach.
void CommonStatusControllerC::connect(BSS::BasicSysServiceControllerC& services)
{
    STA::CommonStatusLocalsC& l = *m_locals;
    bool hasEngine = false;
    {
        GuardC guard(l.mainLock);
        l.hardware = services.getCommonHardwareController();
        l.netStatus.connect(services);
        hasEngine = l.engine != nullptr;
    }
    double c[3];
    // With no stored coordinates there is nothing to hand over, and both engines start without
    // them.
    if (l.hardware->getNvRamController()->getInitCoords(c[0], c[1], c[2]) != RC_OK) {
        return;
    }
    if (hasEngine) {
        SYS_PANIC_UNLESS_OK(POS_CTL_InitCoords(coordsOf(c[0], c[1], c[2])));
    }
    // The main lock has been released by now. No method here holds the main lock and meLock
    // together, so there is no order between the two to keep; a change that nests them would
    // create one.
    GuardC guard(l.meLock);
    if (l.meController != nullptr) {
        // The initial position only shortens the engine's first fix; one it
        // does not take leaves it searching without.
        (void)l.meController->setTimeDateInitPos(
            CDV::MEC::MeQX2TimeDateInitPosT{BSS::TIM::GpsC::getCurrentTime(), {c[0], c[1], c[2]}, true});
    }
}

// Later calls find no hardware: getInitCoords answers RC_NA and stop no longer saves the last
// coordinates. To keep the last position, stop has to run before this.
void CommonStatusControllerC::disconnect(BSS::BasicSysServiceControllerC& services)
{
    GuardC guard(m_locals->mainLock);
    m_locals->hardware = nullptr;
    m_locals->netStatus.disconnect(services);
}

// Needed before isSetupIncomplete is asked, which panics and answers true without a configurator.
void CommonStatusControllerC::connect(CCF::CommonConfiguratorC& configurator)
{
    m_configurator = &configurator;
}

void CommonStatusControllerC::connect(CDV::DeviceDataControllerC& deviceData)
{
    m_deviceData = &deviceData;
}

void CommonStatusControllerC::disconnect(CDV::DeviceDataControllerC& deviceData)
{
    // compare_exchange_strong writes the value it found into its first argument when the
    // comparison fails, so it gets a local variable rather than the parameter's address.
    CDV::DeviceDataControllerC* connected = &deviceData;
    // Clears the pointer only if it still names this controller. If another one has been connected
    // meanwhile, a late disconnect of the old one leaves the new one in place.
    m_deviceData.compare_exchange_strong(connected, nullptr);
}

long CommonStatusControllerC::getAsciiInputData(CDV::ASC::AsciiInputDataT& data)
{
    // Loaded once into a local, so that the null test and the call use the same pointer even if a
    // disconnect clears the member in between.
    CDV::DeviceDataControllerC* deviceData = m_deviceData.load();
    return deviceData != nullptr ? deviceData->getAsciiInputData(data) : RC_NA;
}

BSS::TSK::SubjectC* CommonStatusControllerC::getAsciiInputSubject()
{
    // Null as long as no device data controller is connected, so callers have to test the result
    // before attaching an observer.
    CDV::DeviceDataControllerC* deviceData = m_deviceData.load();
    return deviceData != nullptr ? deviceData->getAsciiInputSubject() : nullptr;
}

void CommonStatusControllerC::setLED(LedIC* led)
{
    GuardC guard(m_locals->mainLock);
    m_locals->led = led;
}

// Takes one measurement engine at a time and gives it the start position and the kept L1 choice.
// The occupied place is tested before the argument: with an engine attached, even a null pointer
// gives RC_OVERFLOW, while with the place free it gives RC_NOTOK.
long CommonStatusControllerC::attachMEController(CDV::MEC::MeasEngControllerC* controller)
{
    STA::CommonStatusLocalsC& l = *m_locals;
    BSS::HAL::HardwareControllerC* hardware = nullptr;
    {
        GuardC guard(l.mainLock);
        // Copied under the main lock before meLock is taken, which keeps the two locks from being
        // nested.
        hardware = l.hardware;
    }
    GuardC guard(l.meLock);
    if (l.meController != nullptr) {
        return CPI::RC_OVERFLOW;
    }
    if (controller == nullptr) {
        return CPI::RC_NOTOK;
    }
    l.meController = controller;
    l.waasObserver.attach(controller->getMessageSubject());
    double c[3];
    if (hardware != nullptr && hardware->getNvRamController()->getInitCoords(c[0], c[1], c[2]) == RC_OK) {
        // The initial position only shortens the engine's first fix; one it
        // does not take leaves it searching without.
        (void)controller->setTimeDateInitPos(
            CDV::MEC::MeQX2TimeDateInitPosT{BSS::TIM::GpsC::getCurrentTime(), {c[0], c[1], c[2]}, true});
    }
    CDV::MEC::MeQX2TrackingModeT mode;
    // The mode is read first because only the L1_ONLY bit is to change; the other bits go back as
    // they came. If the mode cannot be read, nothing is written and the attachment still succeeds.
    if (controller->getTrackingMode(mode) == RC_OK) {
        mode.mode = m_l1Only ? static_cast<uint8_t>(mode.mode | CDV::MEC::MeQX2TrackingModeT::L1_ONLY)
                             : static_cast<uint8_t>(mode.mode & ~CDV::MEC::MeQX2TrackingModeT::L1_ONLY);
        // An engine that refuses the mode goes on with its own; the
        // attachment stands and the flag stays kept for setL1OnlyReceiver.
        (void)controller->setTrackingMode(mode);
    }
    return RC_OK;
}

// Accepts only the engine that is attached now. Null or another controller gives RC_NA and changes
// nothing, so a late detach cannot remove a successor.
long CommonStatusControllerC::detachMEController(CDV::MEC::MeasEngControllerC* controller)
{
    GuardC guard(m_locals->meLock);
    if (controller == nullptr || controller != m_locals->meController) {
        return RC_NA;
    }
    // The observer is detached while the engine is still the attached one, mirroring the attach.
    m_locals->waasObserver.detach();
    m_locals->meController = nullptr;
    return RC_OK;
}

// The link status takes the main lock itself and announces a change of
// the links after releasing it.
long CommonStatusControllerC::attachRtmeInController(CDV::REL::RtmeInControllerC* input)
{
    // The realtime lock lets one attach or detach of an input or output run at a time. It is the
    // outer lock, with the main lock taken inside it by the link status, so these six methods must
    // not be called with the main lock held, nor may code holding the main lock wait for this one.
    GuardC guard(m_locals->realtimeLock);
    return m_locals->rtmeStatus.attachRtmeInController(input);
}

long CommonStatusControllerC::detachRtmeInController(CDV::REL::RtmeInControllerC* input)
{
    GuardC guard(m_locals->realtimeLock);
    return m_locals->rtmeStatus.detachRtmeInController(input);
}

void CommonStatusControllerC::detachAllRtmeInControllers()
{
    GuardC guard(m_locals->realtimeLock);
    m_locals->rtmeStatus.detachAllRtmeInControllers();
}

long CommonStatusControllerC::attachRtmeOutController(CDV::REL::RtmeOutControllerC* output)
{
    GuardC guard(m_locals->realtimeLock);
    return m_locals->rtmeStatus.attachRtmeOutController(output);
}

long CommonStatusControllerC::detachRtmeOutController(CDV::REL::RtmeOutControllerC* output)
{
    GuardC guard(m_locals->realtimeLock);
    return m_locals->rtmeStatus.detachRtmeOutController(output);
}

void CommonStatusControllerC::detachAllRtmeOutControllers()
{
    GuardC guard(m_locals->realtimeLock);
    m_locals->rtmeStatus.detachAllRtmeOutControllers();
}

// The online tick starts only when the attach succeeded. Both steps happen under one hold of the
// main lock, so no other attach or detach can come between the controller and its tick.
long CommonStatusControllerC::attachPPPController(CDV::NET::PPPControllerC* ppp)
{
    GuardC guard(m_locals->mainLock);
    const long rc = m_locals->netStatus.attachPPPController(ppp);
    if (rc == RC_OK) {
        m_locals->reactor.startOnlineTick();
    }
    return rc;
}

long CommonStatusControllerC::detachPPPController(CDV::NET::PPPControllerC* ppp)
{
    GuardC guard(m_locals->mainLock);
    const long rc = m_locals->netStatus.detachPPPController(ppp);
    // A refused detach leaves the tick running for the controller that is still attached.
    if (rc == RC_OK) {
        m_locals->reactor.stopOnlineTick();
    }
    return rc;
}

void CommonStatusControllerC::detachAllPPPControllers()
{
    GuardC guard(m_locals->mainLock);
    m_locals->netStatus.detachAllPPPControllers();
    // Unlike the single detach, this stops the tick without a result to check, so it is also
    // called when no controller was attached.
    m_locals->reactor.stopOnlineTick();
}

// Gives the handle that getPosition takes. The lock is released between the two calls, so a newer
// position may have become the last one by then; the caller should go on with the handle it got
// and check the result of getPosition.
unsigned short CommonStatusControllerC::getPositionHandleLast(unsigned char kind)
{
    GuardC guard(m_locals->mainLock);
    return m_locals->collection.getPositionHandleLast(kind);
}

unsigned short CommonStatusControllerC::getPositionHandleLastForRate(unsigned long rate, unsigned char kind)
{
    GuardC guard(m_locals->mainLock);
    return m_locals->collection.getPositionHandleLastForRate(rate, kind);
}

long CommonStatusControllerC::getPosition(unsigned short handle, ODM::PositionC* position, SDI::GPSMeasDataImplC* meas)
{
    GuardC guard(m_locals->mainLock);
    return m_locals->collection.getPosition(handle, position, meas);
}

long CommonStatusControllerC::getPosition(unsigned short handle, POS::PositionC* position, POS::GPSMeasDataC* meas)
{
    GuardC guard(m_locals->mainLock);
    return m_locals->collection.getPosition(handle, position, meas);
}

void CommonStatusControllerC::getPositionType(unsigned char& state, ClassT& coordClass, SubClassT& subClass)
{
    GuardC guard(m_locals->mainLock);
    m_locals->collection.getPositionType(state, coordClass, subClass);
}

void CommonStatusControllerC::getNumSatsUsed(signed char& l1, signed char& l2)
{
    GuardC guard(m_locals->mainLock);
    m_locals->collection.getNumSatsUsed(l1, l2);
}

long CommonStatusControllerC::getPositionTiming(BSS::TIM::GpsC* first, BSS::TIM::GpsC* second)
{
    GuardC guard(m_locals->mainLock);
    return m_locals->collection.getPositionTiming(first, second);
}

// Goes to the collection without the main lock and leaves the periodic request alone. The rate at
// which the engine is asked is the one set by setPositionRate.
void CommonStatusControllerC::setUserPosRate(unsigned long rate)
{
    m_locals->collection.setUserRate(rate);
}

void CommonStatusControllerC::setReferenceDbInfo(unsigned long key, unsigned long dbId, const char16_t* name)
{
    // The engine takes the name only for the station whose position it
    // holds; the status keeps the key and record for any station.
    (void)POS_REF_SetDbInfo(static_cast<uint32_t>(key), static_cast<uint32_t>(dbId), name);
    // Taken only after the engine call, so the engine is not called with the main lock held. The
    // collection gets the key and the record but not the name.
    GuardC guard(m_locals->mainLock);
    m_locals->collection.setReferenceDbInfo(key, dbId);
}

// Stores the rate first and then has the engine update the periodic request, because the call
// carries the request and not the rate. Without an engine the rate is just kept, and connect
// registers the request later.
long CommonStatusControllerC::setPositionRate(unsigned long rate)
{
    bool hasEngine = false;
    {
        GuardC guard(m_locals->mainLock);
        m_locals->positionRate = static_cast<uint32_t>(rate);
        hasEngine = m_locals->engine != nullptr;
    }
    if (hasEngine) {
        SYS_PANIC_UNLESS_OK(POS_CTL_UpdatePosRequest(&m_locals->periodicRequest));
    }
    return RC_OK;
}

unsigned long CommonStatusControllerC::getPositionRate()
{
    GuardC guard(m_locals->mainLock);
    return m_locals->positionRate;
}

long CommonStatusControllerC::setAntennaHeight(bool isStatic, float height, bool vertical)
{
    bool changed = false;
    {
        GuardC guard(m_locals->mainLock);
        // A reference, so that the comparison and the assignment below work on the stored height
        // itself and not on a copy.
        STA::AntennaHeightT& stored = isStatic ? m_locals->staticHeight : m_locals->movingHeight;
        changed = stored.height != height || stored.vertical != vertical;
        stored = STA::AntennaHeightT{height, vertical};
    }
    if (changed) {
        // Sent with the main lock released, since an observer is likely to read the height back
        // through a getter that takes the lock.
        m_locals->antennaHeightSubject.notify(isStatic ? HEIGHT_EVENT_STATIC : HEIGHT_EVENT_MOVING, 0);
    }
    return RC_OK;
}

long CommonStatusControllerC::setStaticAntennaHeight(float height, bool vertical)
{
    return setAntennaHeight(true, height, vertical);
}

long CommonStatusControllerC::setMovingAntennaHeight(float height, bool vertical)
{
    return setAntennaHeight(false, height, vertical);
}

void CommonStatusControllerC::getStaticAntennaHeight(float& height, bool& vertical)
{
    GuardC guard(m_locals->mainLock);
    height = m_locals->staticHeight.height;
    vertical = m_locals->staticHeight.vertical;
}

void CommonStatusControllerC::getMovingAntennaHeight(float& height, bool& vertical)
{
    GuardC guard(m_locals->mainLock);
    height = m_locals->movingHeight.height;
    vertical = m_locals->movingHeight.vertical;
}

// Puts the engine before the store: the antenna is kept, and observers are told, only after a
// connected engine has accepted it. After a refusal getActiveAntenna still gives the antenna the
// engine works with.
long CommonStatusControllerC::setActiveAntenna(const CDT::FIL::AntennaT& antenna)
{
    STA::CommonStatusLocalsC& l = *m_locals;
    bool hasEngine = false;
    {
        GuardC guard(l.mainLock);
        // Compared byte by byte, padding included. Two antennas that differ only in padding count
        // as different, which costs one more update and notification but loses no change.
        if (std::memcmp(&l.activeAntenna, &antenna, sizeof antenna) == 0) {
            return RC_OK;
        }
        hasEngine = l.engine != nullptr;
    }
    // Without an engine the antenna is only stored, and connect passes it on when an engine
    // arrives.
    if (hasEngine) {
        POS_ANT_INFO info{};
        convertAntennaToPosAntenna(antenna, info);
        const long rc = POS_CTL_SetAntennaInfo(info);
        if (rc != RC_OK) {
            SYS_PANIC("RetVal == RC_OK:%lx, %lx", rc, 0);
            return rc;
        }
    }
    {
        GuardC guard(l.mainLock);
        l.activeAntenna = antenna;
    }
    // Sent after the lock is released: an observer may read the antenna back.
    l.activeAntennaSubject.notify(0, 0);
    return RC_OK;
}

void CommonStatusControllerC::getActiveAntenna(CDT::FIL::AntennaT& antenna)
{
    GuardC guard(m_locals->mainLock);
    antenna = m_locals->activeAntenna;
}

// Sends the reference antenna and receiver type together, since the engine takes them as one
// configuration. Conversion runs under the main lock so that the two belong together; the engine
// call follows after its release.
long CommonStatusControllerC::setRefParameterCfgInEngine()
{
    POS_REF_PARAMETER_CFG cfg{};
    {
        GuardC guard(m_locals->mainLock);
        convertAntennaToPosAntenna(m_locals->referenceAntenna, cfg.antenna);
        convertRcvTypeToPosRcvType(m_locals->referenceReceiverType, cfg.rcv_type);
    }
    return POS_REF_SetParameterCfg(cfg);
}

// A null argument leaves that part as it is, so either one can be set alone. One change is enough
// to send the whole configuration again, and no change sends nothing.
long CommonStatusControllerC::setReferenceParameters(const CDT::FIL::AntennaT* antenna, const unsigned char* receiverType)
{
    bool changed = false;
    {
        GuardC guard(m_locals->mainLock);
        if (antenna != nullptr && std::memcmp(&m_locals->referenceAntenna, antenna, sizeof *antenna) != 0) {
            m_locals->referenceAntenna = *antenna;
            changed = true;
        }
        if (receiverType != nullptr && m_locals->referenceReceiverType != *receiverType) {
            m_locals->referenceReceiverType = *receiverType;
            changed = true;
        }
    }
    if (changed) {
        // The lock has to be released here, because the call takes it again to read the values
        // just stored. In contrast to setActiveAntenna, the values are stored before the engine
        // sees them.
        SYS_PANIC_UNLESS_OK(setRefParameterCfgInEngine());
    }
    return RC_OK;
}

// Either pointer may be null when the caller wants just the other value.
void CommonStatusControllerC::getReferenceParameters(CDT::FIL::AntennaT* antenna, unsigned char* receiverType)
{
    GuardC guard(m_locals->mainLock);
    if (antenna != nullptr) {
        *antenna = m_locals->referenceAntenna;
    }
    if (receiverType != nullptr) {
        *receiverType = m_locals->referenceReceiverType;
    }
}

// Offers a start position to the engines and stores it in the NV-RAM, but only while the receiver
// has no position of its own.
long CommonStatusControllerC::setInitCoords(ODM::CoordinatePointC& coords)
{
    STA::CommonStatusLocalsC& l = *m_locals;
    const double c[3] = {coords.getOrd1(), coords.getOrd2(), coords.getOrd3()};
    {
        GuardC guard(l.mainLock);
        unsigned char state = 0;
        ClassT coordClass{};
        SubClassT subClass{};
        l.collection.getPositionType(state, coordClass, subClass);
        // A position state other than 0 means that a start position is no longer wanted. The
        // coordinates are dropped without being stored, and the caller still gets RC_OK.
        if (state != 0) {
            return RC_OK;
        }
        if (l.hardware != nullptr) {
            l.hardware->getNvRamController()->storeInitCoords(c[0], c[1], c[2]);
        }
        if (l.engine != nullptr) {
            POS_CTL_InitCoords(coordsOf(c[0], c[1], c[2]));
        }
    }
    // The main lock ends with the block above, so meLock is again taken on its own.
    GuardC guard(l.meLock);
    if (l.meController != nullptr) {
        // Kept in the NV-RAM: an engine that does not take them now is given
        // them again when it is next attached.
        (void)l.meController->setTimeDateInitPos(
            CDV::MEC::MeQX2TimeDateInitPosT{BSS::TIM::GpsC::getCurrentTime(), {c[0], c[1], c[2]}, true});
    }
    return RC_OK;
}

long CommonStatusControllerC::getInitCoords(ODM::CoordinatePointC& coords)
{
    GuardC guard(m_locals->mainLock);
    if (m_locals->hardware == nullptr) {
        return RC_NA;
    }
    double c[3];
    const long rc = m_locals->hardware->getNvRamController()->getInitCoords(c[0], c[1], c[2]);
    // On failure the caller's coordinates stay as they were; RC_NA without hardware, otherwise the
    // result of the NV-RAM.
    if (rc == RC_OK) {
        coords = ODM::CoordinatePointC(c[0], c[1], c[2]);
    }
    return rc;
}

long CommonStatusControllerC::setL1OnlyReceiver(bool l1Only)
{
    GuardC guard(m_locals->meLock);
    // Kept before the engine is looked for. RC_NA therefore means that no engine has the choice
    // yet, not that it is lost: attachMEController applies it to the next one.
    m_l1Only = l1Only;
    CDV::MEC::MeasEngControllerC* me = m_locals->meController;
    if (me == nullptr) {
        return RC_NA;
    }
    CDV::MEC::MeQX2TrackingModeT mode;
    const long rc = me->getTrackingMode(mode);
    if (rc != RC_OK) {
        return rc;
    }
    const uint8_t wanted = l1Only ? static_cast<uint8_t>(mode.mode | CDV::MEC::MeQX2TrackingModeT::L1_ONLY)
                                  : static_cast<uint8_t>(mode.mode & ~CDV::MEC::MeQX2TrackingModeT::L1_ONLY);
    // The engine is spared a command when the bit already stands as wanted. Only L1_ONLY is set or
    // cleared in the value compared, so the other mode bits cannot cause a difference.
    if (wanted == mode.mode) {
        return RC_OK;
    }
    mode.mode = wanted;
    return me->setTrackingMode(mode);
}

long CommonStatusControllerC::getWaasQuality(BSS::TIM::GpsC time, CDV::MEC::WAASQualityT* quality, unsigned char& count)
{
    GuardC guard(m_locals->meLock);
    if (m_locals->meController == nullptr) {
        // Without an engine the count is set to 0, so a caller that loops over the entries without
        // looking at the result reads none.
        count = 0;
        return RC_NA;
    }
    return m_locals->meController->getWaasQuality(time, quality, count);
}

// The caller's buffer must have room for at least 16 characters: on success bytes 16 to 31 of the
// engine's raw component text are copied into it.
long CommonStatusControllerC::getMESerialNumber(char* serial)
{
    if (serial == nullptr) {
        return RC_NA;
    }
    // Emptied before anything can fail, so that each RC_NA below leaves an empty text rather than
    // whatever the buffer held.
    serial[0] = 0;
    GuardC guard(m_locals->meLock);
    if (m_locals->meController == nullptr) {
        return RC_NA;
    }
    CIO::QX2::Msg13HdrT header{};
    CIO::QX2::Msg13ComponentHdrT component{};
    CIO::QX2::Msg13ComponentME2T me2{};
    if (m_locals->meController->getMEVersionInfo(header, component, me2) != RC_OK) {
        return RC_NA;
    }
    // The second of the component's two 16-character texts.
    std::memcpy(serial, me2.auiRaw + ME_SERIAL_LENGTH, ME_SERIAL_LENGTH);
    return RC_OK;
}

BSS::TSK::SubjectC* CommonStatusControllerC::getWaasResetSubject()
{
    GuardC guard(m_locals->meLock);
    // The subject belongs to the attached engine, so it is null without one and has to be asked
    // for again after another engine is attached.
    return m_locals->meController != nullptr ? m_locals->meController->getWaasResetSubject() : nullptr;
}

void CommonStatusControllerC::getNumSatsTracked(signed char& l1, signed char& l2)
{
    GuardC guard(m_locals->mainLock);
    m_locals->tracking.getNumSatsTracked(l1, l2);
}

unsigned char CommonStatusControllerC::getTrackingMode()
{
    GuardC guard(m_locals->mainLock);
    return m_locals->tracking.getTrackingMode();
}

// This and isNtripClientOnline go to the link status without the main lock, unlike the observation
// and reference getters that follow.
long CommonStatusControllerC::getSourceTable(std::vector<CDV::REL::SourceTableT>* table)
{
    return m_locals->rtmeStatus.getSourceTable(table);
}

bool CommonStatusControllerC::isNtripClientOnline()
{
    return m_locals->rtmeStatus.isNtripClientOnline();
}

long CommonStatusControllerC::getRtmeInObservationStatistics(CDV::REL::RtmeInObservationStatT* stat)
{
    GuardC guard(m_locals->mainLock);
    return m_locals->rtmeStatus.getRtmeInObservationStatistics(stat);
}

long CommonStatusControllerC::getCurrentRtmeInObservation(CDV::REL::RtmeInObservationDataT* observation)
{
    GuardC guard(m_locals->mainLock);
    return m_locals->rtmeStatus.getCurrentRtmeInObservation(observation);
}

long CommonStatusControllerC::getCurrentRtmeInObservationRtcmMsg1_2(
    CDV::REL::RtmeInRtcm1_2ObservationDataT* observation)
{
    GuardC guard(m_locals->mainLock);
    return m_locals->rtmeStatus.getCurrentRtmeInObservationRtcmMsg1_2(observation);
}

long CommonStatusControllerC::getCurrentRtmeInStationInfo(CDV::REL::RtmeInReferenceStationT* station,
                                                          CDV::REL::eRefSensorType* sensor, char antennaName[32])
{
    GuardC guard(m_locals->mainLock);
    return m_locals->rtmeStatus.getCurrentRtmeInStationInfo(station, sensor, antennaName);
}

long CommonStatusControllerC::getRtmeInReferenceBatteryStatus(CDV::REL::BatteryStatusArvenaReferenceT* status)
{
    GuardC guard(m_locals->mainLock);
    return m_locals->rtmeStatus.getRtmeInReferenceBatteryStatus(status);
}

long CommonStatusControllerC::getRtmeInReferenceBatteryStatus(CDV::REL::BatteryStatusCMRReferenceT* status)
{
    GuardC guard(m_locals->mainLock);
    return m_locals->rtmeStatus.getRtmeInReferenceBatteryStatus(status);
}

long CommonStatusControllerC::getRtmeInReferenceMemoryStatus(CDV::REL::MemoryStatusArvenaReferenceT* status)
{
    GuardC guard(m_locals->mainLock);
    return m_locals->rtmeStatus.getRtmeInReferenceMemoryStatus(status);
}

long CommonStatusControllerC::getRtmeInReferenceMemoryStatus(CDV::REL::MemoryStatusCMRReferenceT* status)
{
    GuardC guard(m_locals->mainLock);
    return m_locals->rtmeStatus.getRtmeInReferenceMemoryStatus(status);
}

long CommonStatusControllerC::getRtmeInReferenceLoggingRate(unsigned long* rateMs)
{
    GuardC guard(m_locals->mainLock);
    unsigned char state = 0;
    ClassT coordClass{};
    SubClassT subClass{};
    m_locals->collection.getPositionType(state, coordClass, subClass);
    // The logging rate is given only while the receiver has a phase position. With no position or
    // one of another class the answer is RC_NA, even if the link status knows a rate. Check and
    // query share one hold of the lock, so the class cannot change in between.
    if (state == 0 || static_cast<int32_t>(coordClass) != CLASS_PHASE) {
        return RC_NA;
    }
    return m_locals->rtmeStatus.getRtmeInReferenceLoggingRate(rateMs);
}

long CommonStatusControllerC::getRtmeInReferenceId(unsigned short* id)
{
    GuardC guard(m_locals->mainLock);
    return m_locals->rtmeStatus.getRtmeInReferenceId(id);
}

long CommonStatusControllerC::getRtmeInTimeLastReferenceObservation(BSS::TIM::GpsC* time)
{
    GuardC guard(m_locals->mainLock);
    return m_locals->rtmeStatus.getRtmeInTimeLastReferenceObservation(time);
}

// For the output getters the index selects one of the attached outputs. It is passed on as given,
// and the result of the link status comes back unchanged.
long CommonStatusControllerC::getRtmeOutObservationStatistics(unsigned short index,
                                                              CDV::REL::RtmeOutObservationStatT* stat)
{
    GuardC guard(m_locals->mainLock);
    return m_locals->rtmeStatus.getRtmeOutObservationStatistics(index, stat);
}

long CommonStatusControllerC::getCurrentRtmeOutObservation(unsigned short index,
                                                           CDV::REL::RtmeInObservationDataT* observation)
{
    GuardC guard(m_locals->mainLock);
    return m_locals->rtmeStatus.getCurrentRtmeOutObservation(index, observation);
}

long CommonStatusControllerC::getCurrentRtmeOutObservationRtcmMsg1_2(
    unsigned short index, CDV::REL::RtmeInRtcm1_2ObservationDataT* observation)
{
    GuardC guard(m_locals->mainLock);
    return m_locals->rtmeStatus.getCurrentRtmeOutObservationRtcmMsg1_2(index, observation);
}

long CommonStatusControllerC::getCurrentRtmeOutStationInfo(unsigned short index,
                                                           CDV::REL::RtmeInReferenceStationT* station,
                                                           CDV::REL::eRefSensorType* sensor, char antennaName[32])
{
    GuardC guard(m_locals->mainLock);
    return m_locals->rtmeStatus.getCurrentRtmeOutStationInfo(index, station, sensor, antennaName);
}

long CommonStatusControllerC::getRtmeOutPointId(unsigned short index, char* id)
{
    GuardC guard(m_locals->mainLock);
    return m_locals->rtmeStatus.getRtmeOutPointId(index, id);
}

long CommonStatusControllerC::getPPPStatus(BSS::NET::PPPStatusT* status)
{
    GuardC guard(m_locals->mainLock);
    return m_locals->netStatus.getPPPStatus(status);
}

long CommonStatusControllerC::getNetPortStatus(unsigned char port, BSS::NET::PortStatus& status)
{
    GuardC guard(m_locals->mainLock);
    return m_locals->netStatus.getNetPortStatus(port, status);
}

unsigned char CommonStatusControllerC::getOnlineFlags()
{
    GuardC guard(m_locals->mainLock);
    return m_locals->netStatus.getOnlineFlags();
}

// This flag, the static flag and the satellite data below are asked of the positioning modules
// directly. No copy is kept here, hence no main lock.
bool CommonStatusControllerC::isRefMode()
{
    return POS_REF_GetRefModeFlag();
}

bool CommonStatusControllerC::getStaticFlag()
{
    return POS_ROV_GetStaticFlag();
}

char CommonStatusControllerC::getNumSatsVisible()
{
    uint8_t count = 0;
    // A failed query gives -1, which keeps it apart from a true count of 0. Whether plain char is
    // signed depends on the platform, so a caller should compare with the same cast and not test
    // for less than 0.
    return POS_SAT_GetNumVisibleSats(&count) == RC_OK ? static_cast<char>(count) : static_cast<char>(-1);
}

// Builds the table from independent sources: rover and reference signal strength, elevation and
// azimuth, health and almanac time. A source that fails leaves its flags unset and the others
// still count, so the result is RC_OK even for an empty table and readers have to go by the flags.
// Entry i stands for PRN i + 1.
long CommonStatusControllerC::getSatelliteStatus(SatelliteStatusT& status)
{
    status = SatelliteStatusT{};
    POS_OBS_COSTAS_CN0 costas[POS_MAX_PRN] = {};
    if (POS_ROV_GetCostasCN0(0, costas) == RC_OK) {
        for (unsigned i = 0; i < SatelliteStatusT::SATELLITES; ++i) {
            setCN0(costas[i], SatStatT::ROVER_MEASURED, status.sats[i], status.sats[i].roverCN0);
        }
    }
    POS_REF_RTIME_CFG realtime{};
    // The reference values are asked for only when a realtime input is configured. The rover's
    // table is reused, which works because it is read again only after this query has succeeded.
    if (POS_REF_GetRealtimeCfg(&realtime) == RC_OK && realtime.rt_input != 0 && POS_REF_GetCostasCN0(0, costas) == RC_OK) {
        for (unsigned i = 0; i < SatelliteStatusT::SATELLITES; ++i) {
            setCN0(costas[i], SatStatT::REFERENCE_MEASURED, status.sats[i], status.sats[i].referenceCN0);
        }
    }
    POS_SAT_ELEV_AZIMUTH table[POS_MAX_PRN] = {};
    // Fills the order of PRNs by elevation and the table by satellite in one call. The order is a
    // list of its own: the entries of sats stay in PRN order.
    if (POS_SAT_SortPrnByElev(status.prnByElevation, table) == RC_OK) {
        for (unsigned i = 0; i < SatelliteStatusT::SATELLITES; ++i) {
            if (table[i].valid != 0) {
                SatStatT& sat = status.sats[i];
                sat.flags |= SatStatT::ELEV_AZIMUTH;
                sat.status = static_cast<uint8_t>(table[i].state);
                // The bytes are copied without conversion, so elevation and azimuth must have the
                // same representation on both sides.
                std::memcpy(&sat.elevation, &table[i].elev, sizeof sat.elevation);
                std::memcpy(&sat.azimuth, &table[i].azim, sizeof sat.azimuth);
            }
        }
    } else {
        for (unsigned i = 0; i < SatelliteStatusT::SATELLITES; ++i) {
            // Without elevations the list falls back to 1, 2, 3 and so on, so a reader that walks
            // it still meets each satellite once.
            status.prnByElevation[i] = static_cast<uint8_t>(i + 1);
        }
    }
    POS_SAT_HEALTH l1{}, l2{};
    if (POS_SAT_GetHealth(&l1, &l2) == RC_OK) {
        for (unsigned i = 0; i < SatelliteStatusT::SATELLITES; ++i) {
            SatStatT& sat = status.sats[i];
            // A health of 0 is unknown, 1 is healthy and any other value unhealthy. So 0 sets no
            // flag, 1 sets both the known and the healthy flag, and 2 sets the known flag alone.
            if (l1.prn[i] != 0) {
                sat.flags |= SatStatT::L1_HEALTH_KNOWN | (l1.prn[i] == 1 ? SatStatT::L1_HEALTHY : 0);
            }
            if (l2.prn[i] != 0) {
                sat.flags |= SatStatT::L2_HEALTH_KNOWN | (l2.prn[i] == 1 ? SatStatT::L2_HEALTHY : 0);
            }
        }
    }
    if (POS_SAT_GetAlmRefTime(&status.almanacTime) == RC_OK) {
        // Tells only that the almanac time could be read; the satellite entries may be filled
        // while this is still 0.
        status.valid = 1;
    }
    return RC_OK;
}

long CommonStatusControllerC::getRcvdRefParameters(RcvdRefParametersT& parameters)
{
    // Reset before the query, so a failure leaves default values and not those of an earlier
    // station.
    parameters = RcvdRefParametersT{};
    POS_REF_PARAMETERS received{};
    const long rc = POS_REF_GetRcvdParameters(0, &received);
    if (rc != RC_OK) {
        return rc;
    }
    std::memcpy(parameters.antennaDescriptor, received.antenna.szAntName, sizeof parameters.antennaDescriptor);
    // The copy above fills the whole field, so the last character is overwritten to end the text.
    // A descriptor that takes up the full field loses its last character; shorter ones are
    // unchanged. The serial number is treated alike.
    parameters.antennaDescriptor[sizeof parameters.antennaDescriptor - 1] = 0;
    std::memcpy(parameters.antennaSerialNumber, received.antenna.szAntNo, sizeof parameters.antennaSerialNumber);
    parameters.antennaSerialNumber[sizeof parameters.antennaSerialNumber - 1] = 0;
    parameters.antennaSetupId = received.antenna.setup;
    convertPosAntTypeToAntType(received.antenna.type, parameters.antennaType);
    parameters.offsetsPresent = received.antenna.flags & POS_ANT_PCO_VALID;
    // Without this flag the offsets keep their initial values, so readers have to test
    // offsetsPresent before using them.
    if (parameters.offsetsPresent) {
        const POS_ANT_INFO& a = received.antenna;
        // Both up values come first, then east and north of L1, then east and north of L2. Index 1
        // is thus L2 up and index 3 is L1 north; readers of the array depend on this order.
        const float offsets[6] = {a.l1_pco_up, a.l2_pco_up, a.l1_pco_e, a.l1_pco_n, a.l2_pco_e, a.l2_pco_n};
        std::copy(std::begin(offsets), std::end(offsets), parameters.offsets);
    }
    convertPosRcvTypeToRcvType(received.rcv_type, parameters.receiverType);
    return RC_OK;
}

long CommonStatusControllerC::getRefPosition(unsigned char& coordType, POS::PositionC& position)
{
    // The four null pointers are what makes the shared method read the reference position in use
    // instead of the one being sent out.
    return getRefOutPosition(coordType, position, nullptr, nullptr, nullptr, nullptr);
}

// Serves both reference positions. coordType goes in as the wanted type, 0 to 2, and comes back as
// the type actually delivered; on failure it and the other outputs are left untouched.
long CommonStatusControllerC::getRefOutPosition(unsigned char& coordType, POS::PositionC& position,
                                                unsigned long* pointNumber, char16_t* pointName,
                                                bool* hasAntennaHeight, SDI::GPSAntHeightImplC* antennaHeight)
{
    unsigned char want = coordType;
    if (want > 2) {
        SYS_PANIC("unknown coord-type", want, 0);
        // An unknown type is reported and then treated as 0, so the query still runs with a value
        // in range.
        want = 0;
    }
    POS_REF_POINT ref{};
    // One wanted extra is enough to select the position sent out. A caller that passes null for
    // all four gets the same answer as from getRefPosition.
    const bool output = pointNumber != nullptr || pointName != nullptr || hasAntennaHeight != nullptr ||
                        antennaHeight != nullptr;
    float height = 0.0f;
    POS_PNT_HORZ_OFFSET offset{};
    const long rc = output ? POS_REF_GetOutPosition(want, &ref, &height, &offset) : POS_REF_GetPosition(0, want, &ref);
    // A point without valid coordinates counts as a failure too. The engine's own code is not
    // passed on: each failure here is RC_NA.
    if (rc != RC_OK || !(ref.point.valid1 & POS_V1_COORDS)) {
        return RC_NA;
    }
    convertPointToPositionAndMeas(ref.point, position, nullptr);
    // Set after the conversion has filled the position, so that it is marked as a reference
    // whatever class the point carried.
    position.setCoordinateClass(ClassT{CLASS_REFERENCE});
    position.setCoordinateSubClass(SubClassT{0});
    convertPosCoordFlagsToCoordType(ref.coord_flags, coordType);
    // One flag covers both name and database number. Without it the number is given as 0 and the
    // name as empty, so a caller does not see leftovers.
    const bool named = (ref.point.valid1 & POS_V1_NAME) != 0;
    if (pointNumber != nullptr) {
        *pointNumber = named ? ref.point.db_id : 0;
    }
    if (pointName != nullptr) {
        pointName[0] = 0;
        if (named) {
            // Copies the whole name field, not just up to its terminator, so the caller's buffer
            // must be at least as long as that field.
            std::copy(std::begin(ref.point.name), std::end(ref.point.name), pointName);
        }
    }
    const bool hasHeight = (ref.point.valid1 & POS_V1_ANT_HEIGHT) != 0;
    if (hasAntennaHeight != nullptr) {
        *hasAntennaHeight = hasHeight;
    }
    // Without a valid height the structure is left as the caller passed it, and hasAntennaHeight
    // is the way to find out.
    if (antennaHeight != nullptr && hasHeight) {
        antennaHeight->height = ref.point.ant_height;
        // Kind 0 is a vertical height; any other kind is reported as not vertical.
        antennaHeight->vertical = ref.point.ant_height_kind == 0;
        antennaHeight->horizontalOffset = ref.point.ant_radius;
    }
    return RC_OK;
}

long CommonStatusControllerC::getRefStationData(POS::PositionC& position, POS::REF::GPSRefStationDataC& data)
{
    POS_REF_STATION_DATA station{};
    const long rc = POS_REF_GetStationData(0, &station);
    // Here the engine's code is passed on as it is, unlike in getRefOutPosition, and both outputs
    // stay untouched.
    if (rc != RC_OK) {
        return rc;
    }
    convertRefStationData(station, position, data);
    position.setCoordinateClass(ClassT{CLASS_REFERENCE});
    position.setCoordinateSubClass(SubClassT{0});
    return RC_OK;
}

// Tells whether the sensor still lacks something from production. Calibration counts only when the
// caller asks for it, so an uncalibrated sensor that is otherwise finished gives false with
// checkCalibration false and true with it set.
bool CommonStatusControllerC::isSetupIncomplete(bool checkCalibration)
{
    BSS::HAL::HardwareControllerC* hardware = nullptr;
    {
        GuardC guard(m_locals->mainLock);
        hardware = m_locals->hardware;
    }
    CCF::SensorTypePropertiesC* properties =
        m_configurator != nullptr ? m_configurator->getCommonSensorTypeProperties() : nullptr;
    // When hardware or sensor properties are missing the question cannot be answered; it is
    // reported as a panic and the setup counts as incomplete.
    if (hardware == nullptr || properties == nullptr) {
        SYS_PANIC("false", 0, 0);
        return true;
    }
    BSS::HAL::CommonNvRamControllerC* nvram = hardware->getNvRamController();
    unsigned long serial = 0;
    // One reason is enough, and the tests stop at the first that holds. The serial number itself
    // is not used: what counts is whether reading it gives RC_NA, and other result codes do not
    // make the setup incomplete.
    return nvram->isProductionFlagSet() || properties->isProductionSensor() ||
           (checkCalibration && !properties->isSensorCalibrationCompleted()) || nvram->getSerialNo(&serial) == RC_NA;
}

// The subject getters take no lock, as they only hand out a pointer to attach to. An observer that
// is notified then reads the value through the matching getter, which does its own locking.
BSS::TSK::SubjectC* CommonStatusControllerC::getPositionSubject() { return m_locals->collection.getPositionSubject(); }
BSS::TSK::SubjectC* CommonStatusControllerC::getUserPositionSubject()
{
    return m_locals->collection.getUserPositionSubject();
}
BSS::TSK::SubjectC* CommonStatusControllerC::getPositionTypeSubject()
{
    return m_locals->collection.getPositionTypeSubject();
}
BSS::TSK::SubjectC* CommonStatusControllerC::getNumSatsUsedSubject()
{
    return m_locals->collection.getNumSatsUsedSubject();
}
BSS::TSK::SubjectC* CommonStatusControllerC::getNumSatsTrackedSubject()
{
    return m_locals->tracking.getNumSatsTrackedSubject();
}
BSS::TSK::SubjectC* CommonStatusControllerC::getLoLSubject() { return m_locals->tracking.getLoLSubject(); }
BSS::TSK::SubjectC* CommonStatusControllerC::getTrackingModeSubject()
{
    return m_locals->tracking.getTrackingModeSubject();
}
// This subject and the next are members of the locals, so observers must be detached before the
// controller is destroyed.
BSS::TSK::SubjectC* CommonStatusControllerC::getAntennaHeightSubject() { return &m_locals->antennaHeightSubject; }
BSS::TSK::SubjectC* CommonStatusControllerC::getActiveAntennaSubject() { return &m_locals->activeAntennaSubject; }
BSS::TSK::SubjectC* CommonStatusControllerC::getRtmeSubject() { return m_locals->rtmeStatus.getRtmeSubject(); }
BSS::TSK::SubjectC* CommonStatusControllerC::getRtcm2VersionCheckSubject()
{
    return m_locals->rtmeStatus.getRtcm2VersionCheckSubject();
}
BSS::TSK::SubjectC* CommonStatusControllerC::getNtripSubject() { return m_locals->rtmeStatus.getNtripSubject(); }
BSS::TSK::SubjectC* CommonStatusControllerC::getOnlineSubject() { return m_locals->netStatus.getOnlineSubject(); }
// From here on the subjects come from the positioning modules and not from the locals, so they do
// not depend on an engine being connected to this controller.
BSS::TSK::SubjectC* CommonStatusControllerC::getRefStationDataSubject() { return POS::REF::getStationDataSubject(); }
BSS::TSK::SubjectC* CommonStatusControllerC::getRcvdRefParametersSubject() { return POS::REF::getRcvParamSubject(); }
BSS::TSK::SubjectC* CommonStatusControllerC::getIvalidRefSubject() { return POS::REF::getInvalidRefSubject(); }
BSS::TSK::SubjectC* CommonStatusControllerC::getBadRefPosSubject() { return POS::CTL::getBadRefPosSubject(); }
BSS::TSK::SubjectC* CommonStatusControllerC::getBadRefOutPosSubject() { return POS::CTL::getBadRefOutPosSubject(); }
BSS::TSK::SubjectC* CommonStatusControllerC::getRefLinkDownSubject() { return POS::CTL::getRefLinkSubject(); }
BSS::TSK::SubjectC* CommonStatusControllerC::getDopLimitSubject() { return POS::CTL::getDopLimitSubject(); }
BSS::TSK::SubjectC* CommonStatusControllerC::getStaticFlagSubject() { return POS::ROV::getStaticFlagSubject(); }
BSS::TSK::SubjectC* CommonStatusControllerC::getNumSatsVisibleSubject() { return POS::SAT::getVisibleSatsSubject(); }

} // namespace CSC
