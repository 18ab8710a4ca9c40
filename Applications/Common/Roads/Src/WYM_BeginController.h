#pragma once
// The begin screen of a set-out task (2016): the begin panel of the GNSS
// applications (jobs and configuration set) from which F1 continues to the
// measuring screen (sub-controller 2000) and F2 opens the configuration
// menu (sub-controller 2005). Each set-out method makes its own
// (SetoutMethodI::CreateBeginController).
//
// Decisions:
// - CreateMeasController answers the measuring screen (WYM_MeasController.h).
// - F1 stays on the panel when the panel's check, the measuring screen,
//   the set-out method's fixed data or the store of the run's settings
//   fails; only then does the measuring screen open (event 5009).
// - Opening the panel stores the project's last used set-out and
//   application, for a task that is not temporary.
// - Closing the panel stores the task's set-out values, resets the set-out
//   model and detaches the road model; it writes no set-out log file.
#include "GBL_BeginPanel.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "obs/OBS_Subject.h"

#include <memory>

namespace WYM {

class BeginControllerC : public OBS::CommandC, public GBL::GPSBeginPanelControllerC {
public:
    explicit BeginControllerC(GUI::ApplicationC* application);
};

struct BaseBeginControllerDataC;

class BaseBeginControllerC : public BeginControllerC {
public:
    static constexpr long ID_MEASURING = 2000;
    static constexpr long ID_CONFIG_MENU = 2005;
    static constexpr unsigned short EVENT_CONTINUE = 5009;
    // The title's panel kind.
    static constexpr long PANEL_KIND = 44;

    explicit BaseBeginControllerC(GUI::ApplicationC* application);
    ~BaseBeginControllerC() override;

    virtual GUI::ControllerC* CreateMeasController();
    virtual void SetFunctionKeys();
    virtual void OnContinue(unsigned short event, unsigned long param);

    void OnInitController() override;
    void OnControllerActivated() override;
    void OnControllerClosed(long code) override;
    void OnF1Pressed() override;
    void OnF2Pressed() override;
    void OnActiveControllerClosed(long id, long code) override;

private:
    // The measuring screen or the settings menu over the screen, the
    // screen's keys off while it is shown.
    void ShowChild(long id);
    // A measuring screen of the task as child ID_MEASURING, shown by F1.
    void AddMeasController();

    BaseBeginControllerDataC* GetData() const { return m_data.get(); }

    std::unique_ptr<BaseBeginControllerDataC> m_data;
};

} // namespace WYM
