#pragma once
// The quality control page (controller 414, command 223): the limits that
// decide whether a measured position is good enough. The coordinate-quality
// (CQ) check is kept in the set's application archive through the
// process-wide GBL::ConfigC (GBL_Config.h); the DOP limit kind, the DOP limit
// and the position switch are fields of the set's position item.
//
// The page loads both from the set it edits, so after it ran on another set
// GBL::ConfigC holds that set's CQ values; the measuring check reads the
// active set's own (ConfigC::GetActiveSetCQ) and is not moved by it.
//
// CONT stores a changed model; a store or an activation the set refuses is
// shown on the message line and the page stays open with what was entered.
// SHIFT F6 leaves without storing.
#include "GBL_Config.h"
#include "appframe/ABL_ConfigModel.h"
#include "appframe/ABL_ConfigPageController.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"

#include <cstdint>

namespace GBL {

class QualityControlModelC : public ABL::ConfigModelC {
public:
    ConfigC::CQControlT GetCQControl() const { return m_cqControl; }
    void SetCQControl(ConfigC::CQControlT control) { m_cqControl = control; }
    double GetCQMaximum() const { return m_cqMaximum; }
    void SetCQMaximum(double maximum) { m_cqMaximum = maximum; }
    // 0 none, 1 to 5 the DOP the position engine limits.
    uint8_t GetDopLimitKind() const { return m_dopLimitKind; }
    void SetDopLimitKind(uint8_t kind) { m_dopLimitKind = kind; }
    float GetDopLimit() const { return m_dopLimit; }
    void SetDopLimit(float limit) { m_dopLimit = limit; }
    bool GetPositionSwitch() const { return m_positionSwitch; }
    void SetPositionSwitch(bool on) { m_positionSwitch = on; }

    // The CQ values of the set (GBL::ConfigC now holds them), then the
    // position item's; false when the position item cannot be read.
    [[nodiscard]] bool LoadConfigData() override;
    // Both CQ values into the set's archive, then the position item's fields
    // activated; false when either was refused (both are tried).
    [[nodiscard]] bool StoreConfigData() override;

private:
    ConfigC::CQControlT m_cqControl = ConfigC::CQ_Off;
    double m_cqMaximum = 0.0;
    uint8_t m_dopLimitKind = 0;
    float m_dopLimit = 20.0f;
    bool m_positionSwitch = true;
};

class QualityControlDialogC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    // Apart from the page's own id (ConfigPageControllerC::PAGE_ID).
    enum LineIdT : long { LINE_CQ_CONTROL = 11, LINE_CQ_MAXIMUM, LINE_DOP_KIND, LINE_DOP_LIMIT, LINE_POSITION_SWITCH };

    explicit QualityControlDialogC(QualityControlModelC* model);
    ~QualityControlDialogC() override;

    // The model's values; with real-time output configured the CQ check
    // shows off and cannot be changed.
    void RefreshControls() override;
    // Each group of lines the user changed into the model, which is marked
    // modified.
    void UpdateData() override;
    void OnShow() override;

private:
    QualityControlModelC* Model() const { return static_cast<QualityControlModelC*>(GetModel()); }
    void OnChoiceChanged(unsigned short event, unsigned long param);
    // The maximum and the DOP limit are edited while their choice is not 0.
    void ApplyStates();

    GUI::ComboLineCtrlC* m_cqControl;
    GUI::ComboLineCtrlC* m_cqMaximum;
    GUI::ComboLineCtrlC* m_dopKind;
    GUI::ComboLineCtrlC* m_dopLimit;
    GUI::ComboLineCtrlC* m_positionSwitch;
    OBS::ObserverC m_cqControlObserver;
    OBS::ObserverC m_dopKindObserver;
};

class QualityControlControllerC : public ABL::ConfigPageControllerC {
public:
    QualityControlControllerC();

protected:
    GUI::StandardDialogC* CreatePage(ABL::ConfigModelC* model) const override;
};

} // namespace GBL
