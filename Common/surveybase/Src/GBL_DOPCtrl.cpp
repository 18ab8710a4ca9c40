/*
 * Shows one DOP value in an info line, read through the GPSDOPsC getter that the subclass hands to
 * the constructor.
 */
#include "GBL_DOPCtrl.h"

namespace GBL {

DOPCtrlBaseC::DOPCtrlBaseC(long id, unsigned short label, double (SDI::GPSDOPsC::*dop)() const)
    : InfoLineCtrlC(IC_Float, id, label, CS_FocusUnable, false), m_dop(dop)
{
    Value().SetDecimalPlaces(1);
    SetEmptyAllowed(true);
    Value().SetEmpty();
}

void DOPCtrlBaseC::Bind(SurveyModelC& model)
{
    AttachModel(model.GetMeasDataSubject());
}

// Event and parameter are ignored: each message rereads the DOPs, and missing ones empty the
// field.
void DOPCtrlBaseC::ModelMessage(unsigned short, unsigned long)
{
    const SurveyModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    SDI::GPSDOPsC dops;
    if (model->GetMeasData().GetDOPs(dops)) {
        Value().SetValueStd((dops.*m_dop)());
    } else {
        Value().SetEmpty();
    }
}

} // namespace GBL
