#include "GBL_RealTimeLink.h"

#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"

namespace GBL {

// Rover when the first real-time input entry is enabled, else reference
// when the first real-time output entry (reference 1) is enabled.
RealTimeLinkT ReadRealTimeLink()
{
    RealTimeLinkT link;
    if (QMN::CorvoSystemAccessorC::getCorvoConfigurator() == nullptr) {
        return link;
    }
    QCF::RtmeInConfigC input;
    if (input.get() == CPI::RC_OK && !input.m_vecItems.empty() && input.m_vecItems.front().isActive()) {
        const QCF::RtmeInConfigItemC& entry = input.m_vecItems.front();
        link.mode = RealTimeLinkT::RTM_ROVER;
        link.port = entry.getPort();
        link.data = entry.m_ucFormat == QCF::FORMAT_SBAS ? RealTimeLinkT::DATA_SBAS : 0;
        return link;
    }
    QCF::RtmeOutConfigC output;
    if (output.get() == CPI::RC_OK && !output.m_vecItems.empty() && output.m_vecItems.front().isActive()) {
        link.mode = RealTimeLinkT::RTM_REFERENCE;
        link.port = output.m_vecItems.front().getPort();
    }
    return link;
}

} // namespace GBL
