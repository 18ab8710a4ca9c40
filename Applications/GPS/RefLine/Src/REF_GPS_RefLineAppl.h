#pragma once
// The GNSS reference line application and the tester that asks whether it
// may start: a reference receiver does not work relative to a line.
// Without a begin panel the tester refuses it at once (message 955); with
// one the panel refuses to continue (message 451) and keeps the focus on its
// line 7.
//
// The definition, measuring and stake-out steps are not part of this
// application yet: they are made as none, so the begin panel stays and a
// start without begin panel ends at once (code 2).
#include "REF_RefLineAppl.h"

#include "appframe/ABL_DefaultExecuteTester.h"

namespace REF::GPS {

class RefLineExecTesterC : public ABL::DefaultExecuteTesterC {
public:
    static constexpr unsigned long MSG_REFERENCE_RECEIVER = 955;

    bool CanExecute() override;
};

class RefLineApplC : public REF::RefLineApplC {
public:
    static constexpr unsigned long MSG_CONTINUE_ON_REFERENCE = 451;
    static constexpr long BEGIN_PANEL_FOCUS_LINE = 7;

    void OnActiveControllerClosed(long id, long code) override;

    GUI::ControllerC* CreateConfigController(GUI::ControllerC* parent, REF::ConfigModelC* configuration,
                                             bool withDefaults) override;

protected:
    GUI::ControllerC* CreateBeginPanelController() override;
    GUI::ControllerC* CreateDefinitionController() override { return nullptr; }
    GUI::ControllerC* CreateSurveyController() override { return nullptr; }
    GUI::ControllerC* CreateStakeOffsetController() override { return nullptr; }
    GUI::ControllerC* CreateStakeoutController() override { return nullptr; }
    GUI::ControllerC* CreateGridDefinitionController() override { return nullptr; }
};

} // namespace REF::GPS
