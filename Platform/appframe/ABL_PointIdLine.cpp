/*
 * Ties an edit line to a point-id model through two observers. A change in the model runs
 * ShowModel, which refreshes the line; ENTER in the line runs OnTyped, which stores the text in
 * the model, whose notification refreshes the line in turn.
 */
#include "appframe/ABL_PointIdLine.h"

#include "uikit/GUI_EditCtrl.h"

namespace ABL {

PointIdLineCtrlC::PointIdLineCtrlC()
    : GUI::ComboLineCtrlC(IC_String), m_modelObserver(&PointIdLineCtrlC::OnPointIdChanged, this),
      m_typedObserver(&PointIdLineCtrlC::OnTyped, this)
{
    SetTextTok(TOK_POINT_ID);
    GetStringInputCtrl()->SetCharsCountMax(MAX_POINT_ID);
    m_typedObserver.Attach(GetSubject());
}

PointIdLineCtrlC::~PointIdLineCtrlC()
{
    m_modelObserver.Detach();
    m_typedObserver.Detach();
}

bool PointIdLineCtrlC::SetModel(GUI::ModelC* model)
{
    // Checked before the detach, so a model of the wrong kind leaves the present one observed.
    // Null passes: nothing is attached then, and ShowModel returns at once.
    if (model != nullptr && dynamic_cast<PointIdModelC*>(model) == nullptr) {
        return false;
    }
    m_modelObserver.Detach();
    if (!GUI::ModelHandlerC::SetModel(model)) {
        return false;
    }
    if (PointIdModelC* ids = Model()) {
        m_modelObserver.Attach(ids->GetPointIdSubject());
    }
    ShowModel();
    return true;
}

void PointIdLineCtrlC::ShowModel()
{
    const PointIdModelC* ids = Model();
    if (ids == nullptr) {
        return;
    }
    (void)SetCtrlState(ids->IsPointIdReadOnly() ? CS_FocusUnable : CS_ReadWrite); // states every line takes
    // Only the text waits for the end of editing; the access state above is updated regardless.
    if (!IsEditing()) {
        GetStringInputCtrl()->SetValueStr(ids->GetPointId());
    }
}

void PointIdLineCtrlC::OnPointIdChanged(unsigned short /*event*/, unsigned long /*param*/) { ShowModel(); }

void PointIdLineCtrlC::OnTyped(unsigned short event, unsigned long /*param*/)
{
    PointIdModelC* ids = Model();
    if (event == EV_ENTERED && ids != nullptr) {
        ids->SetPointId(GetStringInputCtrl()->GetValueStr(), true);
    }
}

} // namespace ABL
