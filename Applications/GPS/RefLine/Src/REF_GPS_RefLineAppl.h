#pragma once
// The GNSS reference line application and the tester that asks whether it
// may start: a reference receiver does not work relative to a line.
// Without a begin panel the tester refuses it at once (message 955); with
// one the panel refuses to continue (message 451) and keeps the focus on its
// line 7.
//
// The definition works on the begin panel's settings, or on settings of its
// own without a begin panel; the reference it defines becomes the
// application's. The stake-out steps share one GNSS stake-out model on the
// run's reference, made by the first of them and held until the
// application goes.
#include "REF_RefLineAppl.h"

#include "appframe/ABL_DefaultExecuteTester.h"

namespace REF::GPS {

class RefLineExecTesterC : public ABL::DefaultExecuteTesterC {
public:
    static constexpr unsigned long MSG_REFERENCE_RECEIVER = 955;

    bool CanExecute() override;
};

class StakeoutModelC;

class RefLineApplC : public REF::RefLineApplC {
public:
    static constexpr unsigned long MSG_CONTINUE_ON_REFERENCE = 451;
    static constexpr long BEGIN_PANEL_FOCUS_LINE = 7;

    RefLineApplC() = default;
    ~RefLineApplC() override;
    RefLineApplC(const RefLineApplC&) = delete;
    RefLineApplC& operator=(const RefLineApplC&) = delete;

    // The stake-out model of the run, made on the reference when missing;
    // null without reference.
    StakeoutModelC* GetStakeoutModel();

    void OnActiveControllerClosed(long id, long code) override;
    // An application started from here has closed: the stake-out (step 4)
    // takes its known point and the job's last point afresh.
    void OnPreviousAppClosed(long code) override;

    GUI::ControllerC* CreateConfigController(REF::ConfigModelC* configuration, bool withDefaults) override;

protected:
    GUI::ControllerC* CreateBeginPanelController() override;
    GUI::ControllerC* CreateDefinitionController() override;
    GUI::ControllerC* CreateSurveyController() override;
    GUI::ControllerC* CreateStakeOffsetController() override;
    GUI::ControllerC* CreateStakeoutController() override;
    GUI::ControllerC* CreateGridDefinitionController() override;

private:
    StakeoutModelC* m_stakeoutModel = nullptr; // held
};

} // namespace REF::GPS
