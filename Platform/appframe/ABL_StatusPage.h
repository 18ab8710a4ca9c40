#pragma once
// What the framework's status screens of the network links share: a
// read-only page (ABL_ReadOnlyLinesPage.h) that writes its lines from the
// receiver's status each time it is shown and then once a second while it
// stays shown, and a screen that shows one such page under its title with
// CONT closing it.
//
// Decisions of this stand-in:
// - The page asks the status controller of the running system each time
//   (CMN::CommonSystemAccessorC's system controller); without one every line is
//   empty.
// - The refresh timer runs only while the page is shown, so a page under a
//   tab that is not shown reads nothing.
// - The screen makes its page when it first opens and shows it as dialog
//   DIALOG_ID, owned by the screen. F1 CONT closes it with code 1.
#include "appframe/ABL_ReadOnlyLinesPage.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Model.h"
#include "uikit/GUI_Timer.h"
#include "utilkit/String.h"

#include <cstdint>

namespace CSC {
class CommonStatusControllerC;
}

namespace ABL {

class StatusPageC : public OBS::CommandC, public ReadOnlyLinesPageC, public GUI::ModelHandlerC {
public:
    static constexpr long REFRESH_MS = 1000;

    // Empties the framework's lines and writes them from the status now.
    void RefreshControls() override;

protected:
    explicit StatusPageC(LinesT lines);

    // Writes the lines (empty when called) from the status controller
    // (null: none).
    virtual void Fill(CSC::CommonStatusControllerC* status) = 0;
    void OnShown(bool shown) override;

    // A duration as h:mm:ss; empty for a negative one.
    static StringC FormatDuration(int64_t milliseconds);
    // An IPv4 address word as the network functions give it, dotted.
    static StringC FormatAddress(unsigned long address);

private:
    void OnTick(unsigned short event, unsigned long param);

    GUI::TimerC m_timer;
    OBS::ObserverC m_tick;
};

class StatusScreenBaseC : public GUI::ControllerC {
public:
    static constexpr long DIALOG_ID = 1;

    void OnF1Pressed() override;

protected:
    explicit StatusScreenBaseC(unsigned short titleToken);

    virtual StatusPageC* CreatePage() = 0;
    void OnInitController() override;
};

// The screen of a page (made from a ModelT*) over a model of its kind: it
// makes its own model when constructed, which GetStatusModel answers, and
// refuses a model of another kind (false; the model stays the caller's).
template <class ModelT, class PageT>
class StatusScreenC : public StatusScreenBaseC {
public:
    [[nodiscard]] bool SetModel(GUI::ModelC* model) override
    {
        if (model != nullptr && dynamic_cast<ModelT*>(model) == nullptr) {
            return false;
        }
        return StatusScreenBaseC::SetModel(model);
    }
    ModelT* GetStatusModel() const { return static_cast<ModelT*>(GetModel()); }

protected:
    explicit StatusScreenC(unsigned short titleToken) : StatusScreenBaseC(titleToken)
    {
        (void)SetModel(new ModelT); // of its own kind: taken
    }
    StatusPageC* CreatePage() override { return new PageT(GetStatusModel()); }
};

} // namespace ABL
