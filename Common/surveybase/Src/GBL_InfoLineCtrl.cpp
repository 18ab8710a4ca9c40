/*
 * Sets up a labelled input line, ties it to a survey model and decides which events count as a
 * user's edit. SetModel calls Bind before it hands the model to the base class, so Bind must work
 * on its argument and not on Model().
 */
#include "GBL_InfoLineCtrl.h"

#include "Qmn/QMN_CorvoSystemAccessor.h"

namespace GBL {

InfoLineCtrlC::InfoLineCtrlC(InputControlT kind, long id, unsigned short label, CtrlStateT state, bool takesInput)
    : GUI::ComboLineCtrlC(kind)
{
    SetType(id);
    GetTextCtrl()->SetTextTok(label);
    (void)SetCtrlState(state); // a valid state: never refused
    if (takesInput) {
        AttachGuiCtrl(GetSubject());
    }
}

bool InfoLineCtrlC::SetModel(GUI::ModelC* model)
{
    auto* survey = dynamic_cast<SurveyModelC*>(model);
    if (survey == nullptr) {
        return false;
    }
    Bind(*survey);
    return GUI::ModelHandlerC::SetModel(model);
}

bool InfoLineCtrlC::TakeUserEdit(unsigned short event)
{
    if (event != EV_ENTERED || !GetChangedByUser() || Model() == nullptr) {
        return false;
    }
    // Clearing the flag makes a second ENTER without a new edit return false.
    SetChangedByUser(false);
    return true;
}

bool InfoLineCtrlC::ReceiverConfigured()
{
    return QMN::CorvoSystemAccessorC::getCorvoConfigurator() != nullptr;
}

void InfoLineCtrlC::Show(bool shown)
{
    SetInvisible(!shown);
}

} // namespace GBL
