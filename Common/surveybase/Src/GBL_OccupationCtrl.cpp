/*
 * Drives three info lines that follow the survey model while an occupation runs. Each line starts
 * invisible, and Bind attaches it to one subject of the model. From then on ModelMessage ignores
 * the event's arguments and reads the model, the receiver's configuration and the survey
 * controller afresh, then sets visibility and value together. No result is kept between messages,
 * so a line changes only when its subject notifies.
 */
#include "GBL_OccupationCtrl.h"

#include "GBL_Firmware.h"

#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_OccupationConfig.h"
#include "Qcf/QCF_RawDataLogConfig.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "Qsc/Qsc_Svy/QSC_SVY_SurveyController.h"

namespace GBL {

namespace {

constexpr double MOST_PERCENT = 99999999.0;

bool instantaneous(const SurveyModelC& model)
{
    return (model.GetSurveyModifier() & ABL::SurveyModelC::SM_Instant) != 0;
}

bool occupationRealTimeInput()
{
    // Without a configurator there is no real-time input to count, so the epochs line stays
    // hidden.
    QCF::CorvoConfiguratorC* configurator = QMN::CorvoSystemAccessorC::getCorvoConfigurator();
    return configurator != nullptr && configurator->isRtmeInConfigured();
}

} // namespace

MeasuredRTKPosCtrlC::MeasuredRTKPosCtrlC() : InfoLineCtrlC(IC_Integer, COMBO_LINE_ID, 6990, CS_FocusUnable, false)
{
    SetInvisible(true);
}

void MeasuredRTKPosCtrlC::Bind(SurveyModelC& model)
{
    AttachModel(model.GetStaticEpochsSubject());
}

void MeasuredRTKPosCtrlC::ModelMessage(unsigned short, unsigned long)
{
    const SurveyModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    // Of the states only SS_Ready hides the line, so the count stays readable in SS_Stopped,
    // before the point is stored.
    Show(!instantaneous(*model) && occupationRealTimeInput() && model->GetSurveyState() != SS_Ready);
    Value().SetValueStd(static_cast<double>(model->GetStaticEpochs()));
}

PercComplCtrlC::PercComplCtrlC() : InfoLineCtrlC(IC_Fraction, COMBO_LINE_ID, 6891, CS_FocusUnable, false)
{
    Value().SetDecimalPlaces(1);
    Value().SetRangeStd(0.0, MOST_PERCENT);
    SetInvisible(true);
}

void PercComplCtrlC::Bind(SurveyModelC& model)
{
    AttachModel(model.GetOccupationSubject());
}

void PercComplCtrlC::ModelMessage(unsigned short, unsigned long)
{
    const SurveyModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    if (model->GetSurveyState() == SS_Ready || model->IsInitOccupation()) {
        Show(false);
        return;
    }
    QCF::OccupationConfigC occupation;
    // The order matters: the stop fields are read only after get() succeeded. One criterion is
    // enough to show the line.
    if (!ReceiverConfigured() || occupation.get() != CPI::RC_OK ||
        (occupation.m_ucRealtimeStop == QCF::NO_INDICATOR && occupation.m_ucPostProcessingStop == QCF::NO_INDICATOR)) {
        Show(false);
        return;
    }
    float progress = 0.0f;
    long remaining = 0;
    QSC::SVY::SurveyControllerC* survey = SurveyController();
    // A negative progress counts as unknown even with RC_OK: -1.0 shows the line with 0.0 instead
    // of hiding it.
    const bool known = survey != nullptr && survey->getOccupationIndicatorStatus(&progress, &remaining) == CPI::RC_OK &&
                       progress >= 0.0f;
    Value().SetValueStd(known ? progress : 0.0);
    Show(true);
}

StaticObsCtrlC::StaticObsCtrlC() : InfoLineCtrlC(IC_Integer, COMBO_LINE_ID, 6888, CS_FocusUnable, false)
{
    SetInvisible(true);
}

void StaticObsCtrlC::Bind(SurveyModelC& model)
{
    AttachModel(model.GetOccupationSubject());
}

void StaticObsCtrlC::ModelMessage(unsigned short, unsigned long)
{
    const SurveyModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    if (instantaneous(*model)) {
        Show(false);
        Value().SetValueStd(0.0);
        return;
    }
    QCF::RawDataLogConfigC logging;
    const bool logs = ReceiverConfigured() && logging.get() == CPI::RC_OK && logging.getData().logMode != 0;
    Show(logs && model->GetSurveyState() != SS_Ready);
    unsigned long count = 0;
    bool staticMode = false;
    QSC::SVY::SurveyControllerC* survey = SurveyController();
    // The count is taken only in static mode; 12 observations reported with staticMode false show
    // as 0.
    const bool known = survey != nullptr && survey->getNumIntervalObs(count, staticMode) == CPI::RC_OK && staticMode;
    Value().SetValueStd(known ? static_cast<double>(count) : 0.0);
}

} // namespace GBL
