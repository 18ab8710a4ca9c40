#pragma once
// The info lines 200 to 215 of the measuring screens: a label and one input
// showing a live value of the survey model, some of them also taking the
// user's value. A screen makes a line by its combo-line id through the
// framework and binds it to its survey model with SetModel, which refuses
// any other model. Each line hears one subject of the model and, where it
// takes input, the line's own subject (ENTER is
// GUI::ComboLineCtrlC::EV_ENTERED there).
#include "GBL_SurveyModel.h"

#include "appframe/ABL_MeasCtrlBase.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Model.h"

namespace GBL {

class InfoLineCtrlC : public ABL::MeasCtrlBaseC, public GUI::ModelHandlerC, public GUI::ComboLineCtrlC {
public:

    // False, and nothing done, for a model that is not a GNSS survey model.
    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;

protected:
    // A line of input kind `kind`, its type the combo-line id, its label and
    // state; a line that takes input hears its own subject.
    InfoLineCtrlC(InputControlT kind, long id, unsigned short label, CtrlStateT state, bool takesInput);

    // Binding: attach the model subject the line follows, fill the line.
    virtual void Bind(SurveyModelC& model) = 0;
    // The bound survey model; null before binding.
    SurveyModelC* Model() const { return dynamic_cast<SurveyModelC*>(GetModel()); }
    // The value input (all lines but the time line).
    GUI::EditValueCtrlC& Value() const { return *GetValueInputCtrl(); }
    // An edit by the user that ENTER confirmed, taken once.
    bool TakeUserEdit(unsigned short event);
    // Shown or hidden.
    void Show(bool shown);
    // Whether the receiver's configuration can be read (the firmware runs).
    static bool ReceiverConfigured();
};

} // namespace GBL
