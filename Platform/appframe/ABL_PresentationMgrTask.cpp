/*
 * Brings the stored display settings into effect when the presentation loop starts, and again on
 * each whole-set configuration event. Start and end hooks frame the loop, with the set watch and
 * the menu keys active between them.
 */
#include "appframe/ABL_PresentationMgrTask.h"

#include "Ccf/CCF_ConfigBase.h"
#include "appframe/ABL_ConfLightsBeepModel.h"
#include "appframe/ABL_ConfigDisplayModel.h"
#include "appframe/ABL_FrameworkSubjects.h"
#include "appframe/ABL_MenuKeys.h"
#include "appframe/ABL_UnitsFormatsModel.h"

namespace ABL {

namespace {

void applyStored(FrameworkRecordModelC* model)
{
    // This reference holds the model through load and apply; Release gives it up, so callers pass
    // a new model and keep no pointer.
    model->AddRef();
    static_cast<void>(model->LoadConfigData()); // no record: the defaults
    model->ApplyToDisplay();
    model->Release();
}

void applyStoredDisplaySettings()
{
    applyStored(new UnitsFormatsModelC);
    applyStored(new ConfigDisplayModelC);
    applyStored(new ConfLightsBeepModelC);
}

} // namespace

PresentationMgrTaskC::PresentationMgrTaskC() : GUI::SubSystemC(TASK_ID) {}

void PresentationMgrTaskC::OnLoopStart()
{
    applyStoredDisplaySettings();
    m_setWatch.Attach();
    InstallMenuKeys();
    OnTaskStart();
}

void PresentationMgrTaskC::OnLoopEnd()
{
    // Detached first, so a set change no longer reapplies settings during the teardown.
    m_setWatch.Detach();
    RemoveMenuKeys();
    OnTaskEnd();
}

PresentationMgrTaskC::SetWatchC::SetWatchC() : m_observer(&SetWatchC::OnConfigChanged, this) {}

void PresentationMgrTaskC::SetWatchC::Attach()
{
    m_observer.Attach(GetConfigSubject());
}

void PresentationMgrTaskC::SetWatchC::OnConfigChanged(unsigned short, unsigned long item)
{
    // Events for single items are ignored here.
    if (item == CCF::WHOLE_CONFIG_EVENT) { // a new or newly activated set
        applyStoredDisplaySettings();
    }
}

} // namespace ABL
