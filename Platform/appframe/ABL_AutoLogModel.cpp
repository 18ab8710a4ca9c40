/*
 * Keeps the point-description model and the running flag; a changed flag is stored before the
 * notification, so observers that read IsRunning back get the new value.
 */
#include "appframe/ABL_AutoLogModel.h"

namespace ABL {

AutoLogModelC::AutoLogModelC(SurveyModelC* model)
{
    (void)m_pointDescription.SetModel(model); // the base handler takes any model
}

SurveyModelC* AutoLogModelC::GetPointDescriptionModel() const
{
    return static_cast<SurveyModelC*>(m_pointDescription.GetModel());
}

void AutoLogModelC::SetRunning(bool running)
{
    if (running == m_running) {
        return;
    }
    m_running = running;
    m_subject.Notify(NC_RUNNING_CHANGED, running ? 1 : 0);
}

} // namespace ABL
