/*
 * Sends a reference station's RTCM 3 messages from the output task. activate() queues onActivate
 * there, which attaches the observer for new observations and two timers. An observation event
 * leaves its handle in m_handle, and processEpoch turns it into a message after the base class's
 * delay, while the timers send the reference point and the descriptor. The generator hands its
 * messages to the attached encoder, which writes to the port writer.
 */
#include "Cdv/Cdv_Rel/CDV_REL_RTCM3OutController.h"

#include "Bss/Bss_Tim/BSS_TIM_Rate.h"
#include "Bss/Bss_Tsk/BSS_TSK_ObserverCmdGen.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM3Generator.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3HiEncoder.h"
#include "Cpi/CPI_ResultCodes.h"

#include <algorithm>

namespace CDV::REL {

using BSS::TSK::Param0T;

class RTCM3OutControllerLocalsC final : public BSS::TSK::CommandC {
public:
    explicit RTCM3OutControllerLocalsC(RTCM3OutControllerC* owner)
        : m_owner(owner),
          m_observer(Param0T(&RTCM3OutControllerLocalsC::onNewObservation), owner->getOutputTask(), this)
    {
        m_generator.attach(&m_encoder);
    }
    // Members are destroyed in reverse order, so m_encoder goes before m_generator; detaching here
    // keeps the generator from being left with a pointer to a destroyed encoder.
    ~RTCM3OutControllerLocalsC() { m_generator.detach(&m_encoder); }

    void execute(Param0T param0, unsigned short event, unsigned long param) override { dispatch(param0, event, param); }

    void onActivate(unsigned short, unsigned long param);
    void onNewObservation(unsigned short event, unsigned long param);
    void processEpoch(unsigned short, unsigned long);
    void send1006(unsigned short, unsigned long);
    void send1008(unsigned short, unsigned long);
    // Also runs when the controller is destroyed without ever being activated, so detaching must
    // work for requests that were never attached.
    void stopAll()
    {
        m_observer.detach();
        m_timer1006.detach();
        m_timer1008.detach();
    }

    RTCM3OutControllerC* m_owner;
    RTCM3GeneratorC m_generator;
    CIO::RTCM3::RTCM3HiEncoderC m_encoder;
    BSS::TSK::ObserverCmdGenC m_observer;
    BSS::TSK::TimeServiceRequestC m_timer1006;
    BSS::TSK::TimeServiceRequestC m_timer1008;
    uint16_t m_handle = RtmeOutControllerC::NO_HANDLE;
};

void RTCM3OutControllerLocalsC::onActivate(unsigned short, unsigned long param)
{
    // activate() queues this command with 1; a zero parameter leaves everything unattached.
    if (param == 0) {
        return;
    }
    RTCM3OutControllerC& o = *m_owner;
    m_observer.attach(o.getNewObservationSubject());
    RTCM3ConfigurationT c;
    {
        // Copied under the lock so that both rates come from the same configuration; the lock is
        // released before the timers are set up.
        BSS::TSK::GuardC guard(o.getLock());
        c = o.m_configuration;
    }
    const uint32_t offset = o.getTimeSlicingOffset();
    // A configured rate of 0 becomes 1, so the timers get no zero period.
    const uint32_t rate = std::max<uint32_t>(c.ulRefStnRate, 1);
    // Both timers run at ulRefStnRate; ulSecondRate only shapes the offset that keeps the 1008
    // behind the 1006.
    const uint32_t d = RTCM3OutControllerC::descriptorOffset(rate, c.ulSecondRate);
    m_timer1006.setProperties(BSS::TIM::RateC(rate), offset, Param0T(&RTCM3OutControllerLocalsC::send1006), this, true);
    m_timer1008.setProperties(BSS::TIM::RateC(rate), offset + d, Param0T(&RTCM3OutControllerLocalsC::send1008), this,
                              true);
    if (m_timer1006.attach(o.getOutputTask()) != CPI::RC_OK || m_timer1008.attach(o.getOutputTask()) != CPI::RC_OK) {
        SYS_PANIC("attachTimeRequest:%lx, %lx", rate, d);
    }
}

void RTCM3OutControllerLocalsC::onNewObservation(unsigned short event, unsigned long)
{
    // There is one slot: if another observation arrives before the delayed processEpoch has run,
    // the newer handle replaces the older.
    m_handle = event;
    m_owner->delayOutObsProcessing(Param0T(&RTCM3OutControllerLocalsC::processEpoch), this);
}

void RTCM3OutControllerLocalsC::processEpoch(unsigned short, unsigned long)
{
    RTCM3OutControllerC& o = *m_owner;
    POS_OBSERVATION epoch{};
    if (m_handle == RtmeOutControllerC::NO_HANDLE || o.getObservation(m_handle, &epoch) != CPI::RC_OK) {
        return;
    }
    const RTCM3GeneratorC::EpochSummaryT summary = m_generator.generateObservations(epoch);
    o.noteSentObservation(summary.numSats, summary.numSatsL2);
    o.setCurrentOutObservation(summary.sent);
    // Comes after the sent data has been stored, so that an observer reading it gets this epoch
    // and not the one before.
    o.getObsMsgSubject()->notify(0, 0);
}

void RTCM3OutControllerLocalsC::send1006(unsigned short, unsigned long)
{
    POS_REF_POINT point{};
    float height = 0.0f;
    // Without a position this tick sends nothing, and the next one asks again.
    if (m_owner->getOutPosition(POS_CF_CARTESIAN | POS_PK_ARP, &point, &height, nullptr) == CPI::RC_OK) {
        m_generator.generate1006(point, height);
    }
}

void RTCM3OutControllerLocalsC::send1008(unsigned short, unsigned long)
{
    POS_ANT_INFO antenna{};
    if (m_owner->getOutAntenna(&antenna) == CPI::RC_OK) {
        m_generator.generate1008(antenna);
    }
}

RTCM3OutControllerC::RTCM3OutControllerC() : RtmeOutControllerC(0x01), m_poLocals(nullptr)
{
    m_configuration.ulRefStnRate = 3000;
    m_configuration.ulSecondRate = 5000;
    // The locals' constructor calls getOutputTask() on this object, which works here because the
    // base class is already constructed.
    m_poLocals = new RTCM3OutControllerLocalsC(this);
    m_poLocals->m_encoder.setWritePort(getPortWriter());
}

RTCM3OutControllerC::~RTCM3OutControllerC()
{
    // The observer and the timers go first, because their commands run on the locals that are
    // deleted below.
    m_poLocals->stopAll();
    m_poLocals->m_encoder.setWritePort(nullptr);
    delete m_poLocals;
}

// Works in milliseconds and rounds to whole seconds. If one rate divides the other, a third of the
// smaller is used: 10000 and 5000 give 1666, rounded to 2000. Otherwise it is half of r1: 3000 and
// 5000 give 1500, also rounded to 2000. Small rates can round to 0, and CAP limits large ones. A
// zero rate counts as no multiple, which avoids a division by zero.
uint32_t RTCM3OutControllerC::descriptorOffset(uint32_t r1, uint32_t r2)
{
    constexpr uint32_t CAP = 5000;
    const bool multiple = r1 != 0 && r2 != 0 && (r1 % r2 == 0 || r2 % r1 == 0);
    if (!multiple) {
        return std::min<uint32_t>((r1 / 2 + 500) / 1000 * 1000, CAP);
    }
    return std::min<uint32_t>((std::min(r1, r2) / 3 + 500) / 1000 * 1000, CAP);
}

void RTCM3OutControllerC::setConfiguration(CommonConfigurationT common, const RTCM3ConfigurationT& config)
{
    // Refused before anything is changed, so the previous configuration stays in force.
    if (config.unStationId == 0xFFFF) {
        SYS_PANIC("unStationId != 0xffff", config.unStationId, 0);
        return;
    }
    const bool dual = isL2Active();
    {
        // Configuration, encoder and generator change under one lock. New rates are only stored
        // here; the timers take them over when onActivate next runs.
        BSS::TSK::GuardC guard(getLock());
        setCommonConfiguration(common);
        m_configuration = config;
        const CIO::RTCM3::structRTCM3EncSettings settings{common.aucFormatBytes[0] == 13};
        m_poLocals->m_encoder.applySettings(&settings);
        m_poLocals->m_generator.setDualFrequency(dual);
        m_poLocals->m_generator.setCompact(config.bExtendedObs == 0);
        m_poLocals->m_generator.setStationId(config.unStationId);
    }
    setReferenceId(config.unStationId);
}

RTCM3ConfigurationT RTCM3OutControllerC::getRTCM3Configuration()
{
    BSS::TSK::GuardC guard(getLock());
    return m_configuration;
}

void RTCM3OutControllerC::setLogWriter(BSS::BIO::WriterC* writer) { m_poLocals->m_encoder.setLogWriter(writer); }

void RTCM3OutControllerC::activate()
{
    RtmeOutControllerC::activate();
    // The observer and timers are attached by a command in the output task, not in the caller's;
    // the final 1 is the parameter onActivate tests for.
    if (getOutputTask()->requestExecution(Param0T(&RTCM3OutControllerLocalsC::onActivate), m_poLocals, 0, 1) !=
        CPI::RC_OK) {
        SYS_PANIC("requestExecution:%lx, %lx", 0, 0);
    }
}

void RTCM3OutControllerC::deactivate()
{
    m_poLocals->stopAll();
    RtmeOutControllerC::deactivate();
}

} // namespace CDV::REL
