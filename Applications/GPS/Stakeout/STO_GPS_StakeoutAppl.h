#pragma once
// The GNSS stake-out application and the tester that asks whether it may
// start: a reference receiver does not stake out. Without a begin panel the
// tester refuses it at once (message 955); with one the panel refuses to
// continue (message 451) and keeps the focus on its line 7.
#include "STO_StakeoutAppl.h"

#include "appframe/ABL_DefaultExecuteTester.h"

namespace STO::GPS {

class StakeoutExecTesterC : public ABL::DefaultExecuteTesterC {
public:
    static constexpr unsigned long MSG_REFERENCE_RECEIVER = 955;

    bool CanExecute() override;
};

class StakeoutApplC : public STO::StakeoutApplC {
public:
    static constexpr unsigned long MSG_CONTINUE_ON_REFERENCE = 451;
    static constexpr long BEGIN_PANEL_FOCUS_LINE = 7;

    StakeoutApplC();
    ~StakeoutApplC() override;

    void OnActiveControllerClosed(long id, long result) override;
    // Back from another application (a job editor, say): the stake-out
    // reads its orientation point and the last recorded point again.
    void OnPreviousAppClosed(long code) override;

protected:
    GUI::ControllerC* CreateBeginPanelController() override;
    GUI::ControllerC* CreateConfigController() override;
    GUI::ControllerC* CreateStakeoutController() override;
};

} // namespace STO::GPS
