// The real-time link request: a correction output or input link takes its
// format, port, station id and rates in the receiver configuration; an
// output link's reference position goes to the point-message manager,
// which keeps it for the next start.
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/OWI_CodeTables.h"
#include "Owi/OWI_ManagerPointMessage.h"
#include "Owi/OWI_MsgRtmeFormats.h"
#include "Owi/OWI_Processor.h"
#include "Owi/OWI_SettingsItems.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"

namespace OWI {

namespace {

using QCF::RtmeOutConfigItemC;

// Link kinds of the request.
enum : unsigned char {
    FIRST_OUTPUT = 0,
    INPUT = 1,
    FIRST_OFF = 2,
    FIRST_OUTPUT_WITH_IDS = 3,
    SECOND_OUTPUT = 10,
    SECOND_OFF = 12,
    SECOND_OUTPUT_WITH_IDS = 13,
};

void setRates(RtmeOutConfigItemC& link, const RtkRequestT& r)
{
    const RtmeRateSlotsT* slots = rtmeRateSlotsOf(r.format);
    if (slots == nullptr) {
        return;
    }
    for (unsigned i = 0; i < RtmeRateSlotsT::RATES; ++i) {
        const unsigned long interval = decodeOutputRate(r.rates[i]);
        if (slots->rates[i] != nullptr && interval != 0xFFFFFFFF) {
            link.*slots->rates[i] = static_cast<uint32_t>(interval);
        }
    }
    for (unsigned i = 0; i < RtmeRateSlotsT::OPTIONS; ++i) {
        if (slots->options[i] != nullptr) {
            link.*slots->options[i] = r.options[i];
        }
    }
}

// What both link kinds take: active on the port, format and variant, and
// the station id in the format's own field.
template <class Link>
void setLink(Link& link, const RtmeFormatT& format, unsigned char portNumber, const RtkRequestT& r)
{
    link.setActive(true);
    link.setPort(portNumber);
    link.m_ucFormat = format.format;
    switch (format.format) {
    case QCF::FORMAT_CMR:
        link.m_ucCmrVariant = format.variant;
        link.m_ucCmrStationId = static_cast<uint8_t>(r.stationId & 0xFF);
        break;
    case QCF::FORMAT_RTCM2:
        link.m_ucRtcm2Message = format.variant;
        link.m_usRtcm2StationId = static_cast<uint16_t>(r.stationId);
        if (r.rtcmVariant >= QCF::RTCM2_1 && r.rtcmVariant <= QCF::RTCM2_3) {
            link.m_ucRtcm2Version = r.rtcmVariant;
        }
        break;
    case QCF::FORMAT_RTCM3: link.m_usRtcm3StationId = static_cast<uint16_t>(r.stationId); break;
    default: break;
    }
}

} // namespace

int ProcessorC::carryOutRTK(const RtkRequestT& r, const RequestKindT&)
{
    constexpr uint8_t EIGHT_BITS = 8;
    unsigned char portNumber = 0;
    // The port index of every kind that sets a link was checked (0 to 7);
    // the kinds that switch links off use none.
    (void)QCF::ITF::indexToPortNumber(r.port, portNumber);
    const std::optional<RtmeFormatT> format = rtmeFormatOfCode(r.format);

    switch (r.linkKind) {
    case FIRST_OUTPUT:
    case FIRST_OUTPUT_WITH_IDS:
    case SECOND_OUTPUT:
    case SECOND_OUTPUT_WITH_IDS: {
        if (!format) {
            return RESULT_NOT_AVAILABLE;
        }
        QCF::RtmeOutConfigC output;
        readItem(output);
        const bool second = r.linkKind == SECOND_OUTPUT || r.linkKind == SECOND_OUTPUT_WITH_IDS;
        while (output.m_vecItems.size() < (second ? 2u : 1u)) {
            output.m_vecItems.emplace_back();
        }
        RtmeOutConfigItemC& link = output.m_vecItems[second ? 1 : 0];
        setLink(link, *format, portNumber, r);
        if (format->format == QCF::FORMAT_RTCM3) {
            link.m_bRtcm3ExtendedObs = format->variant != 0;
        }
        setRates(link, r);
        link.m_ucOptionValue = r.optionFlag == 1 ? RtmeOutConfigItemC::OPTION_VALUE_SET : 0;
        link.m_bRefIds = (r.linkKind == FIRST_OUTPUT_WITH_IDS || r.linkKind == SECOND_OUTPUT_WITH_IDS) &&
                         r.referenceId2 != 0;
        if (link.m_bRefIds) {
            link.m_ucRefId1 = r.referenceId1;
            link.m_ucRefId2 = r.referenceId2;
        }
        if (!activated(output)) {
            return RESULT_NOT_AVAILABLE;
        }
        return m_subController->getContainer().getPointMessageManager().setRtkReference(r, false) == RESULT_DONE
                   ? RESULT_DONE
                   : RESULT_NOT_AVAILABLE;
    }
    case INPUT: {
        if (!format) {
            return RESULT_NOT_AVAILABLE;
        }
        QCF::RtmeInConfigC input;
        readItem(input);
        if (input.m_vecItems.empty()) {
            input.m_vecItems.emplace_back();
        }
        QCF::RtmeInConfigItemC& link = input.m_vecItems.front();
        setLink(link, *format, portNumber, r);
        if (format->format == QCF::FORMAT_RTCM2) {
            link.m_bEightBitsPerByte = r.rtcmInput == EIGHT_BITS;
        }
        // The station the link accepts: the one given, the first heard, any.
        switch (r.stationId) {
        case 1: link.m_ucAcceptance = QCF::RtmeInConfigItemC::ACCEPT_USERDEF; break;
        case -1: link.m_ucAcceptance = QCF::RtmeInConfigItemC::ACCEPT_ANY; break;
        case -2: link.m_ucAcceptance = QCF::RtmeInConfigItemC::ACCEPT_1ST; break;
        default: break;
        }
        return activated(input) ? RESULT_DONE : RESULT_NOT_AVAILABLE;
    }
    case FIRST_OFF:
    case SECOND_OFF: {
        const size_t link = r.linkKind == SECOND_OFF ? 1 : 0;
        QCF::RtmeOutConfigC output;
        readItem(output);
        QCF::RtmeInConfigC input;
        readItem(input);
        if (link < output.m_vecItems.size()) {
            output.m_vecItems[link].setActive(false);
        }
        if (link < input.m_vecItems.size()) {
            input.m_vecItems[link].setActive(false);
        }
        const bool outputOff = activated(output);
        const bool inputOff = activated(input);
        return outputOff && inputOff ? RESULT_DONE : RESULT_NOT_AVAILABLE;
    }
    default: return NO_ACKNOWLEDGEMENT;
    }
}

} // namespace OWI
