/*
 * Sends the RTCM 2 corrections of a reference station. Activation queues a command to the output
 * task, which attaches an observer for new observations and the timers of the station messages. An
 * observation notification leaves its handles in the locals, and a delayed step fetches the data
 * and lets the generator build the messages, which the attached encoder writes to the port.
 * Configuration and the last code corrections are shared with callers under the controller's lock.
 * The intervals have to be set before the configuration, because setConfiguration copies them into
 * the generator.
 */
#include "Cdv/Cdv_Rel/CDV_REL_RTCM2OutController.h"

#include "Bss/Bss_Tim/BSS_TIM_Rate.h"
#include "Bss/Bss_Tsk/BSS_TSK_ObserverCmdGen.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM2Generator.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2Encoder.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2HiEncoder.h"
#include "Cpi/CPI_ResultCodes.h"

#include <algorithm>

namespace CDV::REL {

using BSS::TSK::Param0T;

class RTCM2OutControllerLocalsC final : public BSS::TSK::CommandC {
public:
    explicit RTCM2OutControllerLocalsC(RTCM2OutControllerC* owner)
        : m_owner(owner),
          m_observer(Param0T(&RTCM2OutControllerLocalsC::onNewObservation), owner->getOutputTask(), this)
    {
        m_generator.attach(&m_encoder);
    }
    // The encoder is declared after the generator and so is destroyed first; detaching it here
    // keeps the generator from holding a pointer to a dead consumer.
    ~RTCM2OutControllerLocalsC() { m_generator.detach(&m_encoder); }

    void execute(Param0T param0, unsigned short event, unsigned long param) override { dispatch(param0, event, param); }

    void onActivate(unsigned short, unsigned long param);
    void onNewObservation(unsigned short event, unsigned long param);
    void processEpoch(unsigned short, unsigned long);
    void sendStationPosition(unsigned short, unsigned long);
    void sendAntenna(unsigned short, unsigned long);
    void sendReferencePoint(unsigned short, unsigned long);
    void stopAll()
    {
        m_observer.detach();
        m_stationTimer.detach();
        m_timer23.detach();
        m_timer24.detach();
    }

    RTCM2OutControllerC* m_owner;
    RTCM2GeneratorC m_generator;
    CIO::RTCM2::RTCM2HiEncoderC m_encoder;
    BSS::TSK::ObserverCmdGenC m_observer;
    BSS::TSK::TimeServiceRequestC m_stationTimer;
    BSS::TSK::TimeServiceRequestC m_timer23;
    BSS::TSK::TimeServiceRequestC m_timer24;
    uint16_t m_handle = RtmeOutControllerC::NO_HANDLE;
    unsigned long m_correctionHandles = 0xFFFFFFFFu;
    RtmeInRtcm1_2ObservationDataT m_rtcm1_2{};
    bool m_rtcm1_2Valid = false;
};

// Takes a third of the interval, rounded to whole seconds, as the step for message 23 and twice
// that for 24, capped at 3 s and 7 s. An interval of 10000 ms gives 3 steps, so offsets of 3000
// and 6000 ms; 60000 ms gives 20 and both caps apply; 1000 ms rounds to 0, so both messages fall
// together with the position message.
void RTCM2OutControllerC::stationMessageOffsets(uint32_t interval, uint32_t* offset23, uint32_t* offset24)
{
    const uint32_t s = (interval / 3 + 500) / 1000;
    *offset23 = std::min<uint32_t>(s * 1000, 3000);
    *offset24 = std::min<uint32_t>(s * 2000, 7000);
}

void RTCM2OutControllerLocalsC::onActivate(unsigned short, unsigned long param)
{
    // Only a request with a parameter other than 0 attaches anything; activate() passes 1.
    if (param == 0) {
        return;
    }
    RTCM2OutControllerC& o = *m_owner;
    RTCM2ConfigurationT c;
    {
        // The copy lets the rest of the step work on one consistent configuration without holding
        // the lock.
        BSS::TSK::GuardC guard(o.getLock());
        c = o.m_configuration;
    }
    m_observer.attach(o.getNewObservationSubject());
    const uint32_t offset = o.getTimeSlicingOffset();
    const uint32_t interval = std::max<uint32_t>(c.ulStationMsgInterval, 1);
    const bool v23 = c.eVersion == eRtcm2V23;
    bool ok = true;
    // Messages 3 and 22 are left out only when version 2.3 is set to send 23 and 24 instead. With
    // an older version they go out whatever uiStationMsgs says.
    if (!(v23 && c.uiStationMsgs == 1)) {
        m_stationTimer.setProperties(BSS::TIM::RateC(interval), offset,
                                     Param0T(&RTCM2OutControllerLocalsC::sendStationPosition), this, true);
        ok = m_stationTimer.attach(o.getOutputTask()) == CPI::RC_OK;
    }
    // Messages 23 and 24 need version 2.3 and an observation type within the RTK range; a station
    // sending code corrections alone does not start these timers.
    if (v23 && c.uiStationMsgs >= 1 && c.eTypeObsMsg >= eRtcm2Msg18_19Set && c.eTypeObsMsg <= eRtcm2Msg1And20_21) {
        uint32_t offset23 = 0, offset24 = 0;
        RTCM2OutControllerC::stationMessageOffsets(interval, &offset23, &offset24);
        m_timer23.setProperties(BSS::TIM::RateC(interval), offset + offset23,
                                Param0T(&RTCM2OutControllerLocalsC::sendAntenna), this, true);
        m_timer24.setProperties(BSS::TIM::RateC(interval), offset + offset24,
                                Param0T(&RTCM2OutControllerLocalsC::sendReferencePoint), this, true);
        ok = ok && m_timer23.attach(o.getOutputTask()) == CPI::RC_OK &&
             m_timer24.attach(o.getOutputTask()) == CPI::RC_OK;
    }
    if (!ok) {
        SYS_PANIC("attachTimeRequest:%lx, %lx", interval, offset);
    }
}

// The event number carries the handle of the raw observation, the parameter the handles of the two
// correction sets. They are kept in members because processing runs later; if another notification
// comes first, the newer handles replace these.
void RTCM2OutControllerLocalsC::onNewObservation(unsigned short event, unsigned long param)
{
    m_handle = event;
    m_correctionHandles = param;
    m_owner->delayOutObsProcessing(Param0T(&RTCM2OutControllerLocalsC::processEpoch), this);
}

void RTCM2OutControllerLocalsC::processEpoch(unsigned short, unsigned long)
{
    RTCM2OutControllerC& o = *m_owner;
    POS_OBSERVATION sets[3] = {};
    // Without the raw observation there is nothing to send, so the epoch is dropped.
    if (m_handle == RtmeOutControllerC::NO_HANDLE || o.getObservation(m_handle, &sets[0]) != CPI::RC_OK) {
        return;
    }
    // The low half is the set with the current ephemerides, the high half the one with the
    // previous: 0x00050004 means handles 4 and 5.
    const uint16_t second = static_cast<uint16_t>(m_correctionHandles & 0xFFFF);
    const uint16_t third = static_cast<uint16_t>(m_correctionHandles >> 16);
    // One missing correction set is enough to make this false. The generator still runs then and
    // is told that it cannot count on all three sets.
    const bool all = second != RtmeOutControllerC::NO_HANDLE && third != RtmeOutControllerC::NO_HANDLE &&
                     o.getObservation(second, &sets[1]) == CPI::RC_OK &&
                     o.getObservation(third, &sets[2]) == CPI::RC_OK;
    const RTCM2GeneratorC::EpochResultT result = m_generator.generateEpoch(sets, all);
    if (result.codeCorrections) {
        // The status query reads this copy under the same lock, so it must not see it half sorted.
        BSS::TSK::GuardC guard(o.getLock());
        m_rtcm1_2 = result.rtcm1_2;
        std::sort(m_rtcm1_2.aSats, m_rtcm1_2.aSats + m_rtcm1_2.uiNumSat,
                  [](const RtmeInRtcm1_2SatT& a, const RtmeInRtcm1_2SatT& b) { return a.uiSatId < b.uiSatId; });
        m_rtcm1_2Valid = true;
    }
    if (result.counts) {
        o.noteSentObservation(result.summary.numSats, result.summary.numSatsL2);
        o.setCurrentOutObservation(result.summary.sent);
    }
    // The observers are told last, when the stored corrections and the counts already belong to
    // this epoch.
    if (result.sent) {
        o.getObsMsgSubject()->notify(0, 0);
    }
}

// Messages 3 and 22 describe the L1 phase centre, so the position is asked for in that form.
// Without a position nothing is sent; a missing antenna only means that the generator gets null
// for it.
void RTCM2OutControllerLocalsC::sendStationPosition(unsigned short, unsigned long)
{
    POS_REF_POINT point{};
    float height = 0.0f;
    if (m_owner->getOutPosition(POS_CF_CARTESIAN | POS_PK_L1_PHASE_CENTRE, &point, &height, nullptr) != CPI::RC_OK) {
        return;
    }
    POS_ANT_INFO antenna{};
    const bool withAntenna = m_owner->getOutAntenna(&antenna) == CPI::RC_OK;
    m_generator.generateMsg3And22(point, withAntenna ? &antenna : nullptr, height);
}

void RTCM2OutControllerLocalsC::sendAntenna(unsigned short, unsigned long)
{
    POS_ANT_INFO antenna{};
    if (m_owner->getOutAntenna(&antenna) == CPI::RC_OK) {
        m_generator.generateMsg23(antenna);
    }
}

// Unlike messages 3 and 22, message 24 carries the antenna reference point, hence the other
// position kind.
void RTCM2OutControllerLocalsC::sendReferencePoint(unsigned short, unsigned long)
{
    POS_REF_POINT point{};
    float height = 0.0f;
    if (m_owner->getOutPosition(POS_CF_CARTESIAN | POS_PK_ARP, &point, &height, nullptr) == CPI::RC_OK) {
        m_generator.generateMsg24(point, height);
    }
}

// The locals call getOutputTask() on this object while they are being built, which works because
// the base class part is already complete.
RTCM2OutControllerC::RTCM2OutControllerC()
    : RtmeOutControllerC(0x03), m_poRTCM2OutCtrlLocals(new RTCM2OutControllerLocalsC(this))
{
    m_poRTCM2OutCtrlLocals->m_encoder.setWritePort(getPortWriter());
}

// The observer and the timers hold pointers to the locals, so they are detached before the locals
// are deleted.
RTCM2OutControllerC::~RTCM2OutControllerC()
{
    m_poRTCM2OutCtrlLocals->stopAll();
    m_poRTCM2OutCtrlLocals->m_encoder.setWritePort(nullptr);
    delete m_poRTCM2OutCtrlLocals;
}

// The base class runs at one rate only, so a rate common to the three intervals is looked for; if
// there is none, the RTK interval is used. The three single intervals are kept for the generator.
void RTCM2OutControllerC::setObsRate(unsigned long obsInterval, unsigned long dgpsInterval, unsigned long msg2Interval)
{
    unsigned long rates[3] = {obsInterval, dgpsInterval, msg2Interval};
    BSS::TIM::RateC common;
    const BSS::TIM::RateC* found = nullptr;
    {
        BSS::TSK::GuardC guard(getLock());
        m_obsInterval = obsInterval;
        m_dgpsInterval = dgpsInterval;
        m_msg2Interval = msg2Interval;
        found = BSS::TIM::RateC::getAllowedCommonRate(rates, 3, &common);
    }
    RtmeOutControllerC::setObsRate(found != nullptr ? found->getRate() : obsInterval);
}

void RTCM2OutControllerC::setObsRate(unsigned long interval)
{
    {
        BSS::TSK::GuardC guard(getLock());
        m_obsInterval = m_dgpsInterval = m_msg2Interval = interval;
    }
    RtmeOutControllerC::setObsRate(interval);
}

// The order of the arguments differs from setObsRate: the RTK interval comes last here and first
// there.
void RTCM2OutControllerC::getRates(unsigned long& dgpsInterval, unsigned long& msg2Interval, unsigned long& obsInterval)
{
    BSS::TSK::GuardC guard(getLock());
    dgpsInterval = m_dgpsInterval;
    msg2Interval = m_msg2Interval;
    obsInterval = m_obsInterval;
}

void RTCM2OutControllerC::setConfiguration(CommonConfigurationT common, const RTCM2ConfigurationT& config)
{
    const bool l1Only = !isL2Active();
    {
        BSS::TSK::GuardC guard(getLock());
        setCommonConfiguration(common);
        m_configuration = config;
        CIO::RTCM2::RTCM2EncoderC* encoder = m_poRTCM2OutCtrlLocals->m_encoder.getEncoder();
        if (encoder == nullptr) {
            SYS_PANIC("m_poRTCM2OutCtrlLocals->m_oRTCM2HiEncoder.getEncoder() != 0", 0, 0);
            return;
        }
        const CIO::RTCM2::structRTCM2DecEncSettings settings{6, common.aucFormatBytes[0] == 13, 0x66};
        encoder->applySettings(&settings);
        RTCM2GeneratorC::ConfigurationT g;
        g.typeObsMsg = static_cast<eRtcm2TypeObsMsg>(config.eTypeObsMsg);
        g.version = static_cast<eRtcm2Version>(config.eVersion);
        g.msg1Interval = static_cast<uint32_t>(m_dgpsInterval);
        g.msg2Interval = static_cast<uint32_t>(m_msg2Interval);
        g.rtkInterval = static_cast<uint32_t>(m_obsInterval);
        g.numMsg2 = config.uiNumMsg2;
        g.maxSatMsg9 = config.uiMaxSatMsg9;
        g.l1Only = l1Only;
        m_poRTCM2OutCtrlLocals->m_generator.applyConfiguration(g);
        m_poRTCM2OutCtrlLocals->m_generator.setStationId(config.unStationId);
    }
    setReferenceId(config.unStationId);
}

RTCM2ConfigurationT RTCM2OutControllerC::getRTCM2Configuration()
{
    BSS::TSK::GuardC guard(getLock());
    return m_configuration;
}

long RTCM2OutControllerC::getCurrentRtmeOutObservationRtcmMsg1_2(RtmeInRtcm1_2ObservationDataT* observation)
{
    // Until an epoch with a message 1 or 9 has gone out the caller gets RC_NA and its structure
    // stays untouched.
    BSS::TSK::GuardC guard(getLock());
    if (!m_poRTCM2OutCtrlLocals->m_rtcm1_2Valid) {
        return CPI::RC_NA;
    }
    *observation = m_poRTCM2OutCtrlLocals->m_rtcm1_2;
    return CPI::RC_OK;
}

void RTCM2OutControllerC::setLogWriter(BSS::BIO::WriterC* writer)
{
    m_poRTCM2OutCtrlLocals->m_encoder.setLogWriter(writer);
}

// The attaching is handed to the output task and may not have happened yet when this call returns.
void RTCM2OutControllerC::activate()
{
    RtmeOutControllerC::activate();
    if (getOutputTask()->requestExecution(Param0T(&RTCM2OutControllerLocalsC::onActivate), m_poRTCM2OutCtrlLocals, 0,
                                          1) != CPI::RC_OK) {
        SYS_PANIC("requestExecution:%lx, %lx", 0, 0);
    }
}

void RTCM2OutControllerC::deactivate()
{
    m_poRTCM2OutCtrlLocals->stopAll();
    RtmeOutControllerC::deactivate();
}

// The configured type is cast straight to the common message type, so the range check keeps a
// number beyond the last RTCM 2 type from getting through.
eRtmeMsg RTCM2OutControllerC::getRtmeOutMsg()
{
    const uint32_t type = m_configuration.eTypeObsMsg;
    if (type > eRtcm2Msg1And20_21) {
        SYS_PANIC("false", type, 0);
        return eRtcm2Msg1_2_18_19;
    }
    return static_cast<eRtmeMsg>(type);
}

} // namespace CDV::REL
