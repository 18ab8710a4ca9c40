/*
 * Shows a number computed from the bound survey model and refreshes it at each notice of the
 * model's position subject. SetModel moves the observer to the new model, then fills the line once
 * through the same handler that the notices call.
 */
#include "appframe/ABL_QualityLine.h"

#include "uikit/GUI_EditCtrl.h"

namespace ABL {

QualityLineCtrlC::QualityLineCtrlC()
    : GUI::ComboLineCtrlC(IC_Distance), m_positionObserver(&QualityLineCtrlC::OnPositionChanged, this)
{
    SetTextTok(TOK_QUALITY);
    (void)SetCtrlState(CS_FocusUnable); // a state every line takes
    SetEmptyAllowed(true);
    GetValueInputCtrl()->SetEmpty();
}

QualityLineCtrlC::~QualityLineCtrlC() { m_positionObserver.Detach(); }

bool QualityLineCtrlC::SetModel(GUI::ModelC* model)
{
    // Null passes this test: it unbinds the line, which then shows empty.
    if (model != nullptr && dynamic_cast<SurveyModelC*>(model) == nullptr) {
        return false;
    }
    m_positionObserver.Detach();
    if (!GUI::ModelHandlerC::SetModel(model)) {
        return false;
    }
    if (auto* survey = dynamic_cast<SurveyModelC*>(model)) {
        m_positionObserver.Attach(survey->GetPositionSubject());
    }
    // The handler ignores both arguments, so zeros serve for this first fill.
    OnPositionChanged(0, 0);
    return true;
}

void QualityLineCtrlC::OnPositionChanged(unsigned short /*event*/, unsigned long /*param*/)
{
    const auto* survey = dynamic_cast<const SurveyModelC*>(GetModel());
    float quality = 0.0f;
    if (survey != nullptr && survey->GetPosition().CalculateCQ(CQ_POSITION_AND_HEIGHT, quality)) {
        GetValueInputCtrl()->SetValueStd(quality);
    } else {
        GetValueInputCtrl()->SetEmpty();
    }
}

} // namespace ABL
