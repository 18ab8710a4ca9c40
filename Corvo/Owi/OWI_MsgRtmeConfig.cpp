/*
 * Turns the configured real-time links into link configuration messages. A request reads the input
 * and output configuration, picks the links by mode, fills the shared record for one link and
 * sends it through output() before the next link overwrites it. Format codes and rate fields come
 * from the shared format tables. The point id and reference position come from the status
 * controller or, failing that, from the reference occupation.
 */
#include "Owi/OWI_MsgRtmeConfig.h"

#include "Bss/Bss_Uti/BSS_UTI_WString.h"
#include "Cio/Cio_Qx2/CIO_QX2_Frame.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Owi/Nmea/OWI_NMEA_Encoder.h"
#include "Owi/OWI_ManagerPointMessage.h"
#include "Owi/OWI_MsgRtmeFormats.h"
#include "Owi/OWI_QX2_Encoder.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Pos/Pos_Ctl/POS_Position.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"
#include "Qsc/QSC_CorvoSystemController.h"

#include <cmath>
#include <cstdio>

namespace OWI {

namespace {

// Link kinds of the report; output links with reference ids are reported
// as the kinds with ids.
constexpr uint8_t MSG_RTME_CONFIG_FIRST_OUTPUT = 0;
constexpr uint8_t MSG_RTME_CONFIG_INPUT = 1;
constexpr uint8_t OTHER_OUTPUT = 10;
// Added to the output kind, so the first output is reported as 0 or 3 and a further one as 10 or
// 13.
constexpr uint8_t WITH_REFERENCE_IDS = 3;
// RTCM input options: six or eight data bits a byte.
constexpr uint8_t SIX_BITS = 6;
constexpr uint8_t EIGHT_BITS = 8;
constexpr uint8_t RTCM3_VARIANT = 4;

// What input and output links report alike; false when the link's format
// has no code or its port no index (serial port 5).
template <class Link>
bool fillLink(RtkRequestT& record, const Link& link)
{
    // Stays 0 for formats without a case below and for RTCM 3 input links, which therefore get
    // code 15.
    uint8_t variant = 0;
    switch (link.m_ucFormat) {
    case QCF::FORMAT_CMR:
        variant = link.m_ucCmrVariant;
        record.stationId = link.m_ucCmrStationId;
        break;
    case QCF::FORMAT_RTCM2:
        variant = link.m_ucRtcm2Message;
        record.stationId = static_cast<int16_t>(link.m_usRtcm2StationId);
        record.rtcmVariant = link.m_ucRtcm2Version;
        break;
    case QCF::FORMAT_RTCM3:
        record.stationId = static_cast<int16_t>(link.m_usRtcm3StationId);
        record.rtcmVariant = RTCM3_VARIANT;
        break;
    default: break;
    }
    // Compiled for output links only, so the input item needs no such field. Extended observations
    // give variant 1 and code 13, otherwise variant 0 and code 15.
    if constexpr (std::is_same_v<Link, QCF::RtmeOutConfigItemC>) {
        if (link.m_ucFormat == QCF::FORMAT_RTCM3) {
            variant = link.m_bRtcm3ExtendedObs ? 1 : 0;
        }
    }
    // On failure the record is already partly filled, so the caller must not send it.
    const std::optional<uint8_t> code = rtmeCodeOf(link.m_ucFormat, variant);
    if (!code) {
        return false;
    }
    record.format = *code;
    return QCF::ITF::portNumberToIndex(link.getPort(), record.port) == CPI::RC_OK;
}

// Looks the slots up by record.format, so fillLink() must have succeeded first. Slots that the
// format lacks keep the value of the fresh record; code 12, for example, fills only the first
// rate.
void fillRates(RtkRequestT& record, const QCF::RtmeOutConfigItemC& link)
{
    const RtmeRateSlotsT* slots = rtmeRateSlotsOf(record.format);
    if (slots == nullptr) {
        return;
    }
    for (unsigned i = 0; i < RtmeRateSlotsT::RATES; ++i) {
        if (slots->rates[i] != nullptr) {
            // The slot is a pointer to member, so the table chooses which field of this link is
            // read; the value goes out as a rate code.
            record.rates[i] = CIO::QX2::encodeOutputRate(link.*slots->rates[i]);
        }
    }
    for (unsigned i = 0; i < RtmeRateSlotsT::OPTIONS; ++i) {
        if (slots->options[i] != nullptr) {
            record.options[i] = link.*slots->options[i];
        }
    }
}

} // namespace

unsigned char accuracyClassOf(const ODM::PositionC& position)
{
    const ODM::CoordinateQualityC& quality = position.getQuality();
    const ODM::QMatrixC& q = quality.getQMatrix();
    const double sigma =
        std::sqrt(static_cast<double>(q.getElem11()) + q.getElem22() + q.getElem33()) * quality.getMeanError();
    return sigma < 0.01 ? 3 : sigma < 0.5 ? 2 : sigma < 100.0 ? 1 : 0;
}

MsgRtmeConfigC::MsgRtmeConfigC(bool binary, unsigned char msgId, unsigned char rate, SubControllerC* subController,
                               bool active, unsigned char mode)
    : MsgBaseC(binary, msgId, rate, subController, active), m_mode(mode)
{
    scheduleNextOutput();
}

std::unique_ptr<MsgBaseC> MsgRtmeConfigC::create(const MsgSetupT& setup)
{
    return std::make_unique<MsgRtmeConfigC>(setup.binary, setup.msgId, setup.rate, setup.subController, setup.active,
                                            setup.firstParameter());
}

long MsgRtmeConfigC::request(unsigned short, unsigned long)
{
    QCF::RtmeInConfigC input;
    QCF::RtmeOutConfigC outputs;
    // Both configurations must be readable, even when the mode reports only one of them.
    if (input.get() != CPI::RC_OK || outputs.get() != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    CSC::CommonStatusControllerC* status = getSubController()->getContainer().getStatusController();
    const std::vector<QCF::RtmeOutConfigItemC>& out = outputs.m_vecItems;

    bool reportInput = false;
    size_t outputCount = 0;
    // Modes 1 and 2 report configured links whether or not they are active. Any other value is
    // handled like mode 0.
    switch (m_mode) {
    case MODE_INPUT: reportInput = !input.m_vecItems.empty(); break;
    case MODE_OUTPUT: outputCount = out.size(); break;
    default:
        // An active input link takes precedence, and the outputs are then not looked at. Only the
        // first input link is considered.
        if (!input.m_vecItems.empty() && input.m_vecItems.front().isActive()) {
            reportInput = true;
        } else if (!out.empty() && out.front().isActive() && status != nullptr && status->isRefMode() &&
                   status->getStaticFlag()) {
            // The first output is known to be active here; the second is added only if it is
            // active too, and further ones are not reported in this mode.
            outputCount = out.size() > 1 && out[1].isActive() ? 2 : 1;
        }
        break;
    }

    if (reportInput) {
        const QCF::RtmeInConfigItemC& link = input.m_vecItems.front();
        m_record = RtkRequestT();
        m_record.binary = isBinary() ? 1 : 0;
        m_record.linkKind = MSG_RTME_CONFIG_INPUT;
        if (!fillLink(m_record, link)) {
            return CPI::RC_NOTOK;
        }
        m_record.rtcmInput = link.m_bEightBitsPerByte ? EIGHT_BITS : SIX_BITS;
        // The flag outlives a request, so it is cleared to keep an earlier output link's position
        // from being announced for the input link.
        m_positionValid = false;
        if (const long rc = output(); rc != CPI::RC_OK) {
            return rc;
        }
    }
    // After an input link was sent the output count is still 0, so this test needs both conditions
    // to let that case run on to RC_OK.
    if (!reportInput && outputCount == 0) {
        return CPI::RC_NA;
    }
    for (size_t i = 0; i < outputCount; ++i) {
        // A fresh record for each link keeps the rates, ids and position of the first link out of
        // the second one's message.
        m_record = RtkRequestT();
        m_record.binary = isBinary() ? 1 : 0;
        const QCF::RtmeOutConfigItemC& link = out[i];
        m_record.linkKind = static_cast<uint8_t>((i == 0 ? MSG_RTME_CONFIG_FIRST_OUTPUT : OTHER_OUTPUT) +
                                                 (link.m_bRefIds ? WITH_REFERENCE_IDS : 0));
        if (!fillLink(m_record, link)) {
            return CPI::RC_NOTOK;
        }
        m_record.optionFlag = link.m_ucOptionValue == QCF::RtmeOutConfigItemC::OPTION_VALUE_SET ? 1 : 0;
        if (link.m_bRefIds) {
            m_record.referenceId1 = link.m_ucRefId1;
            m_record.referenceId2 = link.m_ucRefId2;
        }
        m_record.rtcmInput = SIX_BITS;
        // Needs the format code that fillLink() has just stored.
        fillRates(m_record, link);
        m_positionValid = false;
        fillPoint(static_cast<unsigned short>(i), status);
        if (const long rc = output(); rc != CPI::RC_OK) {
            return rc;
        }
    }
    return CPI::RC_OK;
}

// The point id and, for the first link, the reference position: the status
// controller's, or else the reference occupation's that the remote
// requests set.
void MsgRtmeConfigC::fillPoint(unsigned short link, CSC::CommonStatusControllerC* status)
{
    QSC::SVY::RefOccupationC& occupation = getSubController()->getContainer().getPointMessageManager().getRefOccupation();
    if (status == nullptr || status->getRtmeOutPointId(link, m_record.pointId) != CPI::RC_OK) {
        // Starts zeroed, so the id reads as empty if the occupation writes nothing.
        char16_t id[QSC::SVY::RefOccupationC::POINT_ID_LENGTH + 1] = {};
        (void)occupation.getPointId(id); // refused only without a buffer
        BSS_UTI_WCharToAscii(id, m_record.pointId, POINT_ID_SIZE - 1);
    }
    // Terminates the id whichever source wrote it.
    m_record.pointId[POINT_ID_SIZE - 1] = '\0';
    // Further links carry the point id only; their position flag stays false as request() set it.
    if (link != 0) {
        return;
    }
    unsigned char kind = 0;
    unsigned long pointNumber = 0;
    POS::PositionC position;
    float antennaHeight = 0.0F;
    bool vertical = false;
    // The occupation is asked only when there is no status controller or it has no position to
    // give. If both fail, the position flag stays false and the message still goes out.
    const bool found =
        (status != nullptr &&
         status->getRefOutPosition(kind, position, &pointNumber, nullptr, nullptr, nullptr) == CPI::RC_OK) ||
        occupation.getRefOutPosition(position, antennaHeight, vertical) == CPI::RC_OK;
    if (found) {
        const ODM::CoordinatePointC& c = position.getCoords();
        m_record.referencePosition[0] = c.getOrd1();
        m_record.referencePosition[1] = c.getOrd2();
        m_record.referencePosition[2] = c.getOrd3();
        m_record.accuracyClass = accuracyClassOf(position);
        m_positionValid = true;
    }
}

long MsgRtmeConfigC::output()
{
    // An inactive message counts as success, so request() runs through its links and returns RC_OK
    // with nothing sent.
    if (!isActive()) {
        return CPI::RC_OK;
    }
    SubControllerC& port = *getSubController();
    if (isBinary()) {
        return sentResult(true, port.getQX2Encoder().writeRtkConfig(m_record));
    }
    // Only the text encoder is told whether the position is valid; the binary one gets the record
    // alone.
    return sentResult(false, port.getTextEncoder().encodeRTK(m_record, m_positionValid));
}

} // namespace OWI
