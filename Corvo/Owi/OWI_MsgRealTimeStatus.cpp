/*
 * Gathers an entry for the first real-time input and entries for the active output links, and has
 * the text encoder send them. The rate decides what triggers the message: the status controller's
 * real-time subject, or the timed schedule of the base class. A request rebuilds the record and
 * ends in output(), which sends what the record holds, so output() alone repeats the last one.
 */
#include "Owi/OWI_MsgRealTimeStatus.h"

#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Cdv/Cdv_Rel/CDV_REL_RtmeOutController.h"
#include "Cdv/Cdv_Rel/CDV_REL_RtmeRecords.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Owi/Nmea/OWI_NMEA_Encoder.h"
#include "Owi/OWI_Message.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"

namespace OWI {

namespace {

constexpr uint16_t FULL_QUALITY = 10000; // hundredths of a percent

} // namespace

MsgRealTimeStatusC::MsgRealTimeStatusC(bool binary, unsigned char msgId, unsigned char rate,
                                       SubControllerC* subController, bool active)
    : MsgBaseC(binary, msgId, rate, subController, active)
{
    setRate(rate);
}

MsgRealTimeStatusC::~MsgRealTimeStatusC()
{
    // The subject was given a pointer to this object's observer, so it must be dropped before the
    // object goes.
    detach();
}

std::unique_ptr<MsgBaseC> MsgRealTimeStatusC::create(const MsgSetupT& setup)
{
    return std::make_unique<MsgRealTimeStatusC>(setup.binary, setup.msgId, setup.rate, setup.subController, setup.active);
}

void MsgRealTimeStatusC::rerate(MsgBaseC& message, const MsgSetupT& setup)
{
    static_cast<MsgRealTimeStatusC&>(message).setRate(setup.rate);
}

void MsgRealTimeStatusC::setRate(unsigned char rate)
{
    setRateCode(rate);
    if (rate == RATE_ON_NEW_DATA) {
        attach();
    } else {
        // Leaves the subject first, so that the message is not triggered both by new data and by
        // the schedule.
        detach();
        scheduleNextOutput();
    }
}

void MsgRealTimeStatusC::attach()
{
    // Setting rate 201 twice must not attach the observer twice. Without a status controller the
    // flag stays false, so a later setRate() can try again.
    if (m_attached) {
        return;
    }
    if (CSC::CommonStatusControllerC* status = getSubController()->getContainer().getStatusController()) {
        status->getRtmeSubject()->attach(&m_eventObserver);
        m_attached = true;
    }
}

void MsgRealTimeStatusC::detach()
{
    if (!m_attached) {
        return;
    }
    if (CSC::CommonStatusControllerC* status = getSubController()->getContainer().getStatusController()) {
        status->getRtmeSubject()->detach(&m_eventObserver);
    }
    m_attached = false;
}

long MsgRealTimeStatusC::request(unsigned short, unsigned long)
{
    CSC::CommonStatusControllerC* status = getSubController()->getContainer().getStatusController();
    if (status == nullptr) {
        return CPI::RC_FATAL;
    }
    m_record = RealTimeStatusRecT();
    auto add = [this](unsigned char portNumber, uint8_t direction, uint32_t counter, uint16_t quality) {
        unsigned char index = 0;
        // An entry is dropped silently when the record is full or the port number has no index;
        // the others still go out.
        if (m_record.count >= RealTimeStatusRecT::MAX_ENTRIES ||
            QCF::ITF::portNumberToIndex(portNumber, index) != CPI::RC_OK) {
            return;
        }
        m_record.entry[m_record.count++] = {index, direction, counter, quality};
    };
    QCF::RtmeInConfigC input;
    CDV::REL::RtmeInObservationStatT in{};
    if (input.get() == CPI::RC_OK && !input.m_vecItems.empty() && input.m_vecItems.front().isActive() &&
        status->getRtmeInObservationStatistics(&in) == CPI::RC_OK) {
        // Direction 1 marks the input, 0 an output. The quality is scaled to hundredths and the
        // rest cut off: 98.5 becomes 9850, on the same scale as FULL_QUALITY.
        add(input.m_vecItems.front().getPort(), 1, in.ulAge, static_cast<uint16_t>(in.dQuality * 100.0));
    }
    QCF::RtmeOutConfigC outputs;
    if (outputs.get() == CPI::RC_OK) {
        CDV::REL::RtmeOutObservationStatT out{};
        // Read once, for output 0, and used for all active links. When the read fails the links
        // are still listed, with counter 0.
        const bool counted = status->getRtmeOutObservationStatistics(0, &out) == CPI::RC_OK;
        for (const QCF::RtmeOutConfigItemC& link : outputs.m_vecItems) {
            if (link.isActive()) {
                add(link.getPort(), 0, counted ? out.ulAge : 0, FULL_QUALITY);
            }
        }
    }
    return output();
}

// Sent as text whatever the form of the request.
long MsgRealTimeStatusC::output()
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    return sentResult(false, getSubController()->getTextEncoder().encodeRTD(m_record));
}

} // namespace OWI
