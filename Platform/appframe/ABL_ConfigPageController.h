#pragma once
// A configuration screen of one page over a model of its own (units and
// formats, lights and beep): CONT (F1) stores what was changed and closes
// with EC_KEY_CONT.
//
// Decisions of this stand-in:
// - The screen is made with its model (over the active set), so that
//   whoever opens it can hand the model the set to edit
//   (ConfigModelC::SetConfigSetProxy) before it opens.
// - ConfigPageScreenC<Model, Page> is such a screen for a page class that
//   takes its model in the constructor (null when the screen was given a
//   model of another kind).
// - The model is loaded when the screen first opens (ConfigControllerC).
// - CONT first ends the edit of the focused line (a value being typed is
//   taken; one the line refuses keeps the screen open, the line saying
//   why), then takes the page's values into the model, lets the screen
//   take what the page puts on ports into use (ActivatePorts) and stores
//   only a changed model; a refused activation or a store that fails
//   (which puts back the ports the activation changed: all or nothing)
//   leaves the screen open with the values entered and shows framework
//   message MSG_NOT_STORED on the message line (ABL_ConfigScreenKeys.h),
//   or what the page's own ShowNotStored shows instead.
#include "appframe/ABL_ConfigController.h"
#include "uikit/GUI_Dialog.h"

namespace ABL {

class ConfigPageControllerC : public ConfigControllerC {
public:
    static constexpr long PAGE_ID = 1;

    // Takes the new model of the page (reference count 0).
    explicit ConfigPageControllerC(ConfigModelC* model);

    void OnF1Pressed() override;

protected:
    // The page over the screen's model.
    virtual GUI::StandardDialogC* CreatePage(ConfigModelC* model) const = 0;
    // Tells the user that CONT could not store the page.
    virtual void ShowNotStored();
    // Takes the ports and devices the page chose into use in the edited
    // set before the model is stored; false keeps the screen open. None
    // here.
    [[nodiscard]] virtual bool ActivatePorts() { return true; }
    // The model was not stored: the ports and devices ActivatePorts took
    // into use are put back as they were. None here.
    virtual void PutBackPorts() {}
    GUI::StandardDialogC* GetPage() const { return m_page; }

    void OnInitController() override;

private:
    GUI::StandardDialogC* m_page = nullptr;
};

template <class ModelT, class PageT>
class ConfigPageScreenC : public ConfigPageControllerC {
public:
    ConfigPageScreenC() : ConfigPageControllerC(new ModelT) {}

protected:
    GUI::StandardDialogC* CreatePage(ConfigModelC* model) const override
    {
        return new PageT(dynamic_cast<ModelT*>(model));
    }
};

} // namespace ABL
