#include "appframe/ABL_PresentationMgrTask.h"

#include "appframe/ABL_ConfLightsBeepModel.h"
#include "appframe/ABL_ConfigDisplayModel.h"
#include "appframe/ABL_UnitsFormatsModel.h"

namespace ABL {

namespace {

void applyStored(FrameworkRecordModelC* model)
{
    model->AddRef();
    static_cast<void>(model->LoadConfigData()); // no record: the defaults
    model->ApplyToDisplay();
    model->Release();
}

} // namespace

PresentationMgrTaskC::PresentationMgrTaskC() : GUI::SubSystemC(TASK_ID) {}

void PresentationMgrTaskC::OnLoopStart()
{
    applyStored(new UnitsFormatsModelC);
    applyStored(new ConfigDisplayModelC);
    applyStored(new ConfLightsBeepModelC);
    OnTaskStart();
}

} // namespace ABL
