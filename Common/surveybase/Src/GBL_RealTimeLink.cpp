/*
 * Starts from the struct's defaults and fills them in step by step. Without a configurator, or in
 * a mode other than rover and reference, it returns early with mode none, data 0 and port 255.
 */
#include "GBL_RealTimeLink.h"

#include "GBL_ConfigRealTimeModeModel.h"

#include "Qmn/QMN_CorvoSystemAccessor.h"

namespace GBL {

RealTimeLinkT ReadRealTimeLink()
{
    RealTimeLinkT link;
    if (QMN::CorvoSystemAccessorC::getCorvoConfigurator() == nullptr) {
        return link;
    }
    ConfigRealTimeModeModelC model;
    (void)model.LoadConfigData(); // always true: an item that cannot be read reads as no real time
    switch (model.GetRealTimeMode()) {
    case ConfigRealTimeModeModelC::RTM_Rover:
        link.mode = RealTimeLinkT::RTM_ROVER;
        break;
    case ConfigRealTimeModeModelC::RTM_Reference:
        link.mode = RealTimeLinkT::RTM_REFERENCE;
        break;
    default:
        return link;
    }
    // Narrowed to one byte, so the model's port must lie within 0 to 255; 256 would arrive as 0.
    link.port = static_cast<unsigned char>(model.GetPort());
    link.data = model.GetRealTimeData() == ConfigRealTimeModeModelC::RTD_WaasEgnosMsat ? RealTimeLinkT::DATA_SBAS : 0;
    return link;
}

} // namespace GBL
