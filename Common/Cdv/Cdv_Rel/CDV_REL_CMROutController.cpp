/*
 * Runs the correction output of a reference station in the output task. Activation queues
 * onActivate there, which attaches the observer for new observations and, unless the format is
 * CMR+, one timer each for coordinates and description. The callbacks fetch their data from the
 * controller and hand it to the generator, whose messages go through the attached encoder to the
 * port. setConfiguration changes the shared settings under the controller's lock, and onActivate
 * copies them under the same lock. Observer and timers are detached before the locals object they
 * call is deleted.
 */
#include "Cdv/Cdv_Rel/CDV_REL_CMROutController.h"

#include "Bss/Bss_Hal/BSS_HAL_EFIController.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Tim/BSS_TIM_Rate.h"
#include "Bss/Bss_Tsk/BSS_TSK_ObserverCmdGen.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cdv/CDV_DeviceDataController.h"
#include "Cdv/Cdv_Rel/CDV_REL_CMRGenerator.h"
#include "Cdv/Cdv_Rel/CDV_REL_CMRProc.h"
#include "Cio/Cio_Cmr/CIO_CMR_CMRHiEncoder.h"
#include "Cpi/CPI_ResultCodes.h"

#include <algorithm>
#include <cmath>

namespace CDV::REL {

using BSS::TSK::Param0T;

namespace {

constexpr uint8_t STATION_POINT = POS_CF_CARTESIAN | POS_PK_L1_PHASE_CENTRE;

// Charge code of the own type 7.1 of a charge in percent.
uint8_t chargeCode(unsigned percent)
{
    // Rounds up in steps of ten: 1 gives code 1 and 95 gives 104 / 10 = 10. Above 100 the code is
    // 11, which procArvena7_1 stores as 255 instead of a percentage.
    if (percent == 0) {
        return 0;
    }
    return percent > 100 ? 11 : static_cast<uint8_t>((percent + 9) / 10);
}

// Code of the own type 7.1 of a remaining logging time in minutes.
uint8_t loggingTimeCode(unsigned long minutes)
{
    static constexpr unsigned long kLimits[] = {10, 20, 30, 60, 120, 180, 300};
    // The code is the index of the first limit not below the time: exactly 10 gives 0, 45 gives 3
    // (limit 60), and more than 300 runs to the end and gives 7. remainingMinutesOfCode holds the
    // matching lower ends, so both tables must change together.
    return static_cast<uint8_t>(std::find_if(std::begin(kLimits), std::end(kLimits),
                                             [minutes](unsigned long limit) { return minutes <= limit; }) -
                                std::begin(kLimits));
}

// Code of the own type 7.1 of a logging rate; 0 for a rate the code has not.
uint8_t logRateCode(unsigned long milliseconds)
{
    // The rate must equal an entry exactly, since the receiving side uses the code as an index
    // into the same table and takes 0 as not known.
    const auto* found = std::find(std::begin(CMR_LOG_RATE_MS), std::end(CMR_LOG_RATE_MS), milliseconds);
    return found == std::end(CMR_LOG_RATE_MS) ? 0 : static_cast<uint8_t>(found - std::begin(CMR_LOG_RATE_MS));
}

bool isLoggingMemory(BSS::HAL::MemDeviceType device)
{
    return device == BSS::HAL::MEM_INTERNAL || device == BSS::HAL::MEM_CFCARD || device == BSS::HAL::MEM_FLASH;
}

// receiverTypeOfCode is the inverse, so a change here needs one there. Type 6 gives code 5, type 7
// gives code 1, and type 17 gives code 10 with sub-code 3. Types outside 6 to 19 give 0 for both.
uint8_t receiverCode(uint8_t type, uint8_t* subCode)
{
    static constexpr uint8_t kCodes[] = {5, 1, 2, 3, 4, 9, 6, 7, 8}; // types 6 to 14
    *subCode = 0;
    if (type >= 6 && type <= 14) {
        return kCodes[type - 6];
    }
    if (type >= 15 && type <= 19) {
        *subCode = static_cast<uint8_t>(type - 14);
        return 10;
    }
    return 0;
}

} // namespace

// Receives the callbacks of the output task and holds the state they share. The owner creates and
// deletes it, so m_owner is valid for its whole life.
class CMROutControllerLocalsC final : public BSS::TSK::CommandC {
public:
    explicit CMROutControllerLocalsC(CMROutControllerC* owner)
        : m_owner(owner),
          m_observer(Param0T(&CMROutControllerLocalsC::onNewObservation), owner->getOutputTask(), this)
    {
        m_generator.attach(&m_encoder);
    }
    // m_encoder is destroyed before m_generator, so the generator has to let go of it while both
    // still exist.
    ~CMROutControllerLocalsC() { m_generator.detach(&m_encoder); }

    void execute(Param0T param0, unsigned short event, unsigned long param) override { dispatch(param0, event, param); }

    void onActivate(unsigned short, unsigned long param);
    void onNewObservation(unsigned short event, unsigned long param);
    void processEpoch(unsigned short, unsigned long);
    void sendCoordinates(unsigned short, unsigned long);
    void sendDescription(unsigned short, unsigned long);
    void stopAll()
    {
        m_observer.detach();
        m_coordinateTimer.detach();
        m_descriptionTimer.detach();
    }
    CMRGeneratorC::StatusBitsT statusBits();
    void fillPower(CIO::CMR::Arvena7_1MsgT* message);
    void fillMemory(CIO::CMR::Arvena7_1MsgT* message);
    // Remaining logging time on `device` in minutes at the logging rate; 0
    // when the device is not available.
    unsigned long remainingMinutes(BSS::HAL::MemDeviceType device);

    CMROutControllerC* m_owner;
    CMRGeneratorC m_generator;
    CIO::CMR::CMRHiEncoderC m_encoder;
    BSS::TSK::ObserverCmdGenC m_observer;
    BSS::TSK::TimeServiceRequestC m_coordinateTimer;
    BSS::TSK::TimeServiceRequestC m_descriptionTimer;
    // Handle of the observation that processEpoch fetches; NO_HANDLE until the first notification.
    uint16_t m_handle = RtmeOutControllerC::NO_HANDLE;
    bool m_sendArvena7_1 = false;
};

// Missing sources leave the defaults of StatusBitsT: without device data lowMemory is not touched,
// and without a battery reading lowBattery is not. Device data without a hardware controller does
// set lowMemory.
CMRGeneratorC::StatusBitsT CMROutControllerLocalsC::statusBits()
{
    CMRGeneratorC::StatusBitsT bits;
    BSS::HAL::HardwareControllerC* hardware = m_owner->m_poHWController;
    if (CDV::DeviceDataControllerC* deviceData = m_owner->m_poDeviceData) {
        // Low memory: the logging memory cannot be used or has less than 5 %
        // of its size free (a memory that logging never selects counts as
        // one that cannot be used).
        const BSS::HAL::MemDeviceType device = deviceData->getMemoryDevice();
        BSS::HAL::MemDeviceControllerC* memory = hardware != nullptr ? hardware->getMemDeviceController() : nullptr;
        unsigned long size = 0;
        unsigned long free = 0;
        // The order of the tests matters: size is compared with zero before it divides. The
        // product is formed in 64 bits because free * 100 can exceed unsigned long. With size
        // 1000, free 49 gives 4 and counts as low, while free 50 gives 5 and does not.
        bits.lowMemory = memory == nullptr || !isLoggingMemory(device) || !memory->isAvailable(device) ||
                         memory->getSpace(device, &size) != CPI::RC_OK || size == 0 ||
                         memory->getFreeSpace(device, &free) != CPI::RC_OK ||
                         static_cast<unsigned long long>(free) * 100 / size < 5;
    }
    BSS::HAL::EFI_BAT_POS_TYPE active = 0;
    BSS::HAL::EFI_BATTERY_CONDITION conditions[3];
    if (hardware == nullptr || hardware->getEFIController()->GetBatteryConditions(&active, conditions) != CPI::RC_OK ||
        active > 2) {
        return bits;
    }
    const BSS::HAL::EFI_BATTERY_CONDITION& c = conditions[active];
    // The limit depends on the kind of the active battery: 25 for kinds 3 and 4, 15 for kinds 1
    // and 2. A level equal to the limit gives no warning.
    if (c.kind == 3 || c.kind == 4) {
        bits.lowBattery = c.present && c.capacityLevel < 25;
    } else if (c.kind == 1 || c.kind == 2) {
        bits.lowBattery = c.present && c.capacityLevel < 15;
    }
    return bits;
}

// Expects a zeroed message, because fields are left alone when the query fails or a battery is
// absent.
void CMROutControllerLocalsC::fillPower(CIO::CMR::Arvena7_1MsgT* m)
{
    BSS::HAL::HardwareControllerC* hardware = m_owner->m_poHWController;
    BSS::HAL::EFI_BAT_POS_TYPE active = 0;
    BSS::HAL::EFI_BATTERY_CONDITION conditions[3];
    if (hardware == nullptr || hardware->getEFIController()->GetBatteryConditions(&active, conditions) != CPI::RC_OK) {
        return;
    }
    // An active position outside the array is reported as source 0, but the charges below are
    // still filled in.
    const uint8_t kind = active <= 2 ? conditions[active].kind : 0;
    m->uiPowerSource = kind == 3 ? 1 : kind == 4 ? 2 : (kind == 1 || kind == 2) ? 3 : 0;
    for (const BSS::HAL::EFI_BATTERY_CONDITION& c : conditions) {
        if (!c.present) {
            continue;
        }
        // The slot follows from the kind of battery, not from its position. Kinds 1 and 2 share
        // the third slot, so with two such batteries the later one in the array wins.
        uint8_t* slot = c.kind == 3 ? &m->uiBattery1 : c.kind == 4 ? &m->uiBattery2
                                                      : (c.kind == 1 || c.kind == 2) ? &m->uiBattery3 : nullptr;
        if (slot != nullptr) {
            *slot = chargeCode(c.capacityLevel);
        }
    }
}

// Needs m_poDeviceData to be set; fillMemory checks that before it calls.
unsigned long CMROutControllerLocalsC::remainingMinutes(BSS::HAL::MemDeviceType device)
{
    BSS::HAL::HardwareControllerC* hardware = m_owner->m_poHWController;
    BSS::HAL::MemDeviceControllerC* memory = hardware != nullptr ? hardware->getMemDeviceController() : nullptr;
    unsigned long free = 0;
    if (memory == nullptr || !memory->isAvailable(device) || memory->getFreeSpace(device, &free) != CPI::RC_OK) {
        return 0;
    }
    const unsigned long long perEpoch = m_owner->isL2Active() ? CDV::DeviceDataControllerC::getObservationSize_L1_L2()
                                                              : CDV::DeviceDataControllerC::getObservationSize_L1();
    // free / perEpoch epochs still fit, each lasting one logging interval in milliseconds. With
    // 6000000 free, 100 per epoch and a rate of 1000 this gives 1000 minutes. Multiplying first
    // keeps the fraction that an early division would lose.
    const unsigned long long minutes =
        static_cast<unsigned long long>(m_owner->m_poDeviceData->getLoggingRate()) * free / (perEpoch * 60000);
    return static_cast<unsigned long>(std::min<unsigned long long>(minutes, 0xFFFF));
}

void CMROutControllerLocalsC::fillMemory(CIO::CMR::Arvena7_1MsgT* m)
{
    CDV::DeviceDataControllerC* deviceData = m_owner->m_poDeviceData;
    if (deviceData == nullptr) {
        return;
    }
    const BSS::HAL::MemDeviceType device = deviceData->getMemoryDevice();
    m->bMemDevice = device == BSS::HAL::MEM_CFCARD;
    m->uiLogRate = logRateCode(deviceData->getLoggingRate());
    const bool ownMemory = device == BSS::HAL::MEM_INTERNAL || device == BSS::HAL::MEM_FLASH;
    // The first time is filled while logging goes to the internal or flash memory, the second for
    // the card whichever device is selected. An unavailable device counts as 0 minutes and so
    // shares the code of up to 10 minutes.
    m->uiMemTime1 = loggingTimeCode(ownMemory ? remainingMinutes(device) : 0);
    m->uiMemTime2 = loggingTimeCode(remainingMinutes(BSS::HAL::MEM_CFCARD));
}

void CMROutControllerLocalsC::onActivate(unsigned short, unsigned long param)
{
    if (param == 0) {
        return;
    }
    CMROutControllerC& o = *m_owner;
    // Attached ahead of the format check because CMR+ needs the observations too; it sends its
    // station data from processEpoch and therefore gets no timers.
    m_observer.attach(o.getNewObservationSubject());
    CMRConfigurationT c;
    {
        BSS::TSK::GuardC guard(o.getLock());
        // Copied in one piece so that format and rates come from the same setConfiguration call.
        c = o.m_configuration;
    }
    if (c.eCmrFormat == CMRGeneratorC::PLUS) {
        return;
    }
    const uint32_t offset = o.getTimeSlicingOffset();
    // A rate of 0 is raised to 1 so that neither timer gets an interval of zero.
    const uint32_t r1 = std::max<uint32_t>(c.ulRefPosRate, 1);
    const uint32_t r2 = std::max<uint32_t>(c.ulRefDescRate, 1);
    const uint32_t d = CMROutControllerC::descriptionOffset(r1, r2);
    m_coordinateTimer.setProperties(BSS::TIM::RateC(r1), offset,
                                    Param0T(&CMROutControllerLocalsC::sendCoordinates), this, true);
    m_descriptionTimer.setProperties(BSS::TIM::RateC(r2), offset + d,
                                     Param0T(&CMROutControllerLocalsC::sendDescription), this, true);
    if (m_coordinateTimer.attach(o.getOutputTask()) != CPI::RC_OK ||
        m_descriptionTimer.attach(o.getOutputTask()) != CPI::RC_OK) {
        SYS_PANIC("attachTimeRequest:%lx, %lx", r1, d);
    }
}

void CMROutControllerLocalsC::onNewObservation(unsigned short event, unsigned long)
{
    // The event number is the observation handle. Just the latest is kept: a second notification
    // before processEpoch runs replaces the first.
    m_handle = event;
    m_owner->delayOutObsProcessing(Param0T(&CMROutControllerLocalsC::processEpoch), this);
}

void CMROutControllerLocalsC::processEpoch(unsigned short, unsigned long)
{
    CMROutControllerC& o = *m_owner;
    POS_OBSERVATION epoch{};
    if (m_handle == RtmeOutControllerC::NO_HANDLE || o.getObservation(m_handle, &epoch) != CPI::RC_OK) {
        return;
    }
    // The station blocks are generated before the observations they travel with. If no position is
    // available, the observations still go out without them.
    if (m_generator.plusCycleStarts() && o.m_configuration.eCmrFormat == CMRGeneratorC::PLUS) {
        POS_REF_POINT point{};
        float height = 0.0f;
        POS_PNT_HORZ_OFFSET offset{};
        if (o.getOutPosition(STATION_POINT, &point, &height, &offset) == CPI::RC_OK) {
            m_generator.generatePlusBlocks(point, height, offset, statusBits());
        }
    }
    const RtmeOutEpochSummaryT summary = m_generator.generateObservations(epoch);
    o.noteSentObservation(summary.numSats, summary.numSatsL2);
    o.setCurrentOutObservation(summary.sent);
    // Listeners are told last, when the satellite counts and the current observation are up to
    // date.
    o.getObsMsgSubject()->notify(0, 0);
}

void CMROutControllerLocalsC::sendCoordinates(unsigned short, unsigned long)
{
    POS_REF_POINT point{};
    float height = 0.0f;
    POS_PNT_HORZ_OFFSET offset{};
    if (m_owner->getOutPosition(STATION_POINT, &point, &height, &offset) != CPI::RC_OK) {
        return;
    }
    const BSS::TIM::GpsC now = BSS::TIM::GpsC::getCurrentTime();
    m_generator.generateCoordinates(point, height, offset, now, statusBits());
    POS_ANT_INFO antenna{};
    uint8_t receiver = 0;
    // The coordinates have gone out by now; the own type 7.1 follows just when antenna and
    // receiver type are both known.
    if (!m_sendArvena7_1 || m_owner->getOutAntenna(&antenna) != CPI::RC_OK ||
        m_owner->getOutReceiverType(&receiver) != CPI::RC_OK) {
        return;
    }
    CIO::CMR::Arvena7_1MsgT m{};
    m.uiRcvType = receiverCode(receiver, &m.uiRcvSubType);
    const uint8_t ant = antenna.type;
    // Types 16 to 21 move up by two to 18 to 23, and procArvena7_1 takes the two off again. Types
    // outside 1 to 21 give 0.
    m.uiAntType = (ant >= 1 && ant <= 15) ? ant : (ant >= 16 && ant <= 21) ? static_cast<uint8_t>(ant + 2) : 0;
    if (antenna.flags & POS_ANT_PCO_VALID) {
        // The difference between the frequencies is sent in thousandths: 0.060 for L1 and 0.058
        // for L2 give -2, which the receiver stores as 0 for L1 and -0.002 for L2.
        m.cL2PcoDiff = static_cast<int8_t>(std::lround((antenna.l2_pco_up - antenna.l1_pco_up) * 1000.0));
    }
    fillPower(&m);
    fillMemory(&m);
    m_generator.generateArvena7_1(m, now);
}

void CMROutControllerLocalsC::sendDescription(unsigned short, unsigned long)
{
    POS_REF_POINT point{};
    if (m_owner->getOutPosition(STATION_POINT, &point, nullptr, nullptr) == CPI::RC_OK) {
        m_generator.generateDescription(point, BSS::TIM::GpsC::getCurrentTime(), statusBits());
    }
}

// The locals object asks its owner for the output task during this constructor, which relies on
// the base class being complete before the members are initialised.
CMROutControllerC::CMROutControllerC(CDV::DeviceDataControllerC* deviceData)
    : RtmeOutControllerC(0x01), m_poDeviceData(deviceData), m_poLocals(new CMROutControllerLocalsC(this))
{
    m_poLocals->m_encoder.setWritePort(getPortWriter());
}

CMROutControllerC::~CMROutControllerC()
{
    m_poLocals->stopAll();
    m_poLocals->m_encoder.setWritePort(nullptr);
    m_poHWController = nullptr;
    delete m_poLocals;
}

// Half the shorter interval, rounded to the nearest 1000 and capped at 5000. Rates 3000 and 5000
// give 2000, 20000 and 30000 give 5000, and a rate below 1000 gives 0.
uint32_t CMROutControllerC::descriptionOffset(uint32_t r1, uint32_t r2)
{
    return std::min<uint32_t>((std::min(r1, r2) / 2 + 500) / 1000 * 1000, 5000);
}

void CMROutControllerC::setConfiguration(CommonConfigurationT common, const CMRConfigurationT& config)
{
    // A larger id is refused before anything is changed, so the earlier configuration stays in
    // force.
    if (config.uiStationId >= 32) {
        SYS_PANIC("false", config.uiStationId, 0);
        return;
    }
    const bool l2 = isL2Active();
    {
        // One guard covers the stored configuration, the encoder and the generator. The timers are
        // not touched here: onActivate reads the rates, so new ones apply when it runs again.
        BSS::TSK::GuardC guard(getLock());
        setCommonConfiguration(common);
        m_configuration = config;
        const CIO::CMR::structCMREncSettings settings{common.aucFormatBytes[0] == 13};
        m_poLocals->m_encoder.applySettings(&settings);
        m_poLocals->m_sendArvena7_1 = config.eCmrFormat == CMRGeneratorC::EXTENDED;
        m_poLocals->m_generator.setStationId(config.uiStationId);
        m_poLocals->m_generator.setL2(l2);
        m_poLocals->m_generator.setFormat(config.eCmrFormat);
    }
    setReferenceId(config.uiStationId);
}

CMRConfigurationT CMROutControllerC::getCMRConfiguration()
{
    BSS::TSK::GuardC guard(getLock());
    return m_configuration;
}

void CMROutControllerC::SetHardwareController(BSS::HAL::HardwareControllerC* controller)
{
    if (controller == nullptr) {
        SYS_PANIC("poHWController!= 0", 0, 0);
        return;
    }
    m_poHWController = controller;
}

// For callers that need the controller to be set. The status and fill functions read the member
// directly because they accept a missing one.
BSS::HAL::HardwareControllerC* CMROutControllerC::getHardwareController()
{
    if (m_poHWController == nullptr) {
        SYS_PANIC("m_poHWController!= 0", 0, 0);
    }
    return m_poHWController;
}

void CMROutControllerC::setLogWriter(BSS::BIO::WriterC* writer) { m_poLocals->m_encoder.setLogWriter(writer); }

void CMROutControllerC::activate()
{
    RtmeOutControllerC::activate();
    // The attachments are made in the output task and not in the caller's; the last argument is
    // the non-zero param that onActivate asks for.
    if (getOutputTask()->requestExecution(Param0T(&CMROutControllerLocalsC::onActivate), m_poLocals, 0, 1) !=
        CPI::RC_OK) {
        SYS_PANIC("requestExecution:%lx, %lx", 0, 0);
    }
}

void CMROutControllerC::deactivate()
{
    // The callbacks are detached before the base class shuts down, the reverse of the order in
    // activate.
    m_poLocals->stopAll();
    RtmeOutControllerC::deactivate();
}

eRtmeMsg CMROutControllerC::getRtmeOutMsg()
{
    switch (m_configuration.eCmrFormat) {
    case CMRGeneratorC::EXTENDED: return eCmrArvena7_0;
    case CMRGeneratorC::PLUS: return eCmrPlus;
    default: return eCmr;
    }
}

} // namespace CDV::REL
