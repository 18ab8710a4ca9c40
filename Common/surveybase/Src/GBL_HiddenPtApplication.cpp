#include "GBL_HiddenPtApplication.h"

#include "GBL_Assert.h"
#include "GBL_HPntMeasurement.h"
#include "GBL_HPntTabbedResult.h"

#include "CVT_ActiveCoordSys.h"
#include "appframe/ABL_SystemState.h"

namespace GBL {

namespace {

// Coordinate systems stored without a projection compute on a local grid.
constexpr long HIDDEN_PT_APPLICATION_SYSTEM_KIND_STORED = 1;
constexpr long HIDDEN_PT_APPLICATION_SYSTEM_KIND_STORED_OTHER = 9;
// The angle offset kind whose offset every computation takes.
constexpr long ANGLE_OFFSET_ALWAYS = 1;

} // namespace

bool HiddenPtExecuteTesterC::CanExecute()
{
    if (!ABL::DefaultExecuteTesterC::CanExecute()) {
        return false;
    }
    return ABL::SystemStateC::Instance()->IsSensorActivated() || RefuseWithMessage();
}

HiddenPtApplicationC::HiddenPtApplicationC()
{
    auto* config = new HiddenPtConfigModelC;
    config->AddRef();
    (void)config->LoadConfigData(); // always true: a set without the settings gives the defaults
    auto* model = new HiddenPtModelC(config);
    (void)config->Release(); // the model holds it now
    model->SetMethod(config->GetMethod());
    (void)Expect(SetModel(model), __FILE__, __LINE__, "SetModel( poModel )");
    openMeasurement();
    const long systemKind = static_cast<long>(CVT::ActiveCoordSysC().GetKind());
    if (systemKind == HIDDEN_PT_APPLICATION_SYSTEM_KIND_STORED || systemKind == HIDDEN_PT_APPLICATION_SYSTEM_KIND_STORED_OTHER) {
        HiddenPtUtilitiesC(model).CreateLocalConverter();
    }
    takeConfiguredHeights();
    model->SetAngleOffset(config->GetAngleOffsetKind() == ANGLE_OFFSET_ALWAYS ? config->GetAngleOffset() : 0.0);
    SetCaptionTok(TOK_CAPTION);
}

HPntMeasurementCtrlC* HiddenPtApplicationC::GetMeasurement() const
{
    return dynamic_cast<HPntMeasurementCtrlC*>(GetController(CTRL_MEASUREMENT));
}

HPntTabbedResultCtrlC* HiddenPtApplicationC::GetResults() const
{
    return dynamic_cast<HPntTabbedResultCtrlC*>(GetController(CTRL_RESULTS));
}

void HiddenPtApplicationC::openMeasurement()
{
    auto* measurement = new HPntMeasurementCtrlC(GetHiddenPtModel());
    if (!Expect(AddController(CTRL_MEASUREMENT, measurement), __FILE__, __LINE__,
                "AddController( 0, poMeasurementCtrl )")) {
        delete measurement;
        return;
    }
    (void)Expect(SetActiveController(CTRL_MEASUREMENT), __FILE__, __LINE__, "SetActiveController( 0 )");
}

void HiddenPtApplicationC::takeConfiguredHeights()
{
    HiddenPtModelC& model = *GetHiddenPtModel();
    const HiddenPtConfigModelC& config = *model.GetConfigModel();
    for (long set : {0L, 1L}) {
        model.GetSet(set).instrumentHeight = config.GetInstrumentHeight();
        model.GetSet(set).targetHeight = config.GetTargetHeight();
    }
}

void HiddenPtApplicationC::OnActiveControllerClosed(long id, long code)
{
    if (code == RESULT_QUIT) {
        (void)Close(RESULT_QUIT, false); // refused only when closed already
        return;
    }
    HiddenPtModelC& model = *GetHiddenPtModel();
    if (id == CTRL_MEASUREMENT) {
        (void)DestroyController(CTRL_MEASUREMENT); // the closed screen goes in every case
        if (code == RESULT_BACK) {
            (void)Close(RESULT_BACK, false); // refused only when closed already
        } else if (code == RESULT_DONE) {
            auto* results = new HPntTabbedResultCtrlC(&model);
            if (!Expect(AddController(CTRL_RESULTS, results), __FILE__, __LINE__, "AddController( 2, poResultCtrl )")) {
                delete results;
                return;
            }
            (void)Expect(SetActiveController(CTRL_RESULTS), __FILE__, __LINE__, "SetActiveController( 2 )");
        }
        return;
    }
    if (id != CTRL_RESULTS) {
        return;
    }
    if (code == RESULT_DONE) {
        (void)Close(RESULT_DONE, false); // refused only when closed already
        return;
    }
    if (code == RESULT_NEXT_POINT) {
        // The auxiliary points and measurements stay for the next point.
        model.SetMethod(model.GetConfigModel()->GetMethod());
        takeConfiguredHeights();
        // An offset taken for every computation stays; any other goes.
        if (model.GetConfigModel()->GetAngleOffsetKind() != ANGLE_OFFSET_ALWAYS) {
            model.SetAngleOffset(0.0);
        }
        model.GetSet(0).useHeight = false;
        model.GetSet(1).useHeight = false;
    } else if (code != RESULT_BACK) {
        return;
    }
    for (long set : {0L, 1L}) {
        model.GetSet(set).distanceKind = 0;
        model.GetSet(set).bearingKind = 0;
    }
    (void)DestroyController(CTRL_RESULTS); // the closed results go
    openMeasurement();
}

} // namespace GBL
