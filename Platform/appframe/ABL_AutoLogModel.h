#pragma once
// The auto-log page's model: the point-description model of the points the
// engine stores (their id, annotations and the count stored so far) and
// whether the engine runs.
//
// Decisions of this stand-in:
// - The point-description model is held by a reference (set once by the
//   engine that made it); the running flag notifies NC_RUNNING_CHANGED on
//   the model's subject with the new value (1 running), only when it
//   changes.
// - Reference counted like every screen model (GUI_Model.h).
#include "appframe/ABL_SurveyModel.h"
#include "obs/OBS_Subject.h"
#include "uikit/GUI_Model.h"

namespace ABL {

class AutoLogModelC : public GUI::ModelC {
public:
    static constexpr unsigned short NC_RUNNING_CHANGED = 1;

    // Takes a reference on `model` (null lets the one held go).
    explicit AutoLogModelC(SurveyModelC* model);

    [[nodiscard]] SurveyModelC* GetPointDescriptionModel() const;
    [[nodiscard]] bool IsRunning() const { return m_running; }
    void SetRunning(bool running);
    OBS::SubjectC* GetSubject() { return &m_subject; }

private:
    GUI::ModelHandlerC m_pointDescription;
    bool m_running = false;
    OBS::SubjectC m_subject;
};

} // namespace ABL
