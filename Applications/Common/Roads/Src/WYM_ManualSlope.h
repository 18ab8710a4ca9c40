#pragma once
// The manual slope screen of the slope set-outs: the hinge line, how the
// hinge is given (height, height difference to the centreline, or the
// stringline cut), its offset and height, the side and the slope grade,
// edited in the set-out model. F1 confirms; F2 opens the configuration
// menu. The last chosen height mode is kept in (10040, 14).
//
// Decisions:
// - A height difference or height that cannot be formed (the centreline
//   height 47 is missing) is left invalid rather than taken as 0; so is an
//   offset or height left empty.
// - The grade is kept positive; a missing grade starts at the slope angle
//   1.10714872.
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Dialog.h"

#include <memory>

namespace GUI {
class ComboLineCtrlC;
}

namespace WYM {

class ManualSlopeDlgC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    static constexpr long DIALOG_ID = 43;
    static constexpr double DEFAULT_SLOPE_ANGLE = 1.10714872;

    ManualSlopeDlgC();
    ~ManualSlopeDlgC() override;

    void OnInitDialog() override;
    void OnDialogActivated() override;
    void OnF1Pressed() override;
    void OnHeightModeChanged(unsigned short event, unsigned long param);
    void OnGradeFormatChanged(unsigned short event, unsigned long param);

    GUI::ComboLineCtrlC* GetModeLine() const { return m_mode; }
    GUI::ComboLineCtrlC* GetOffsetLine() const { return m_offset; }
    GUI::ComboLineCtrlC* GetHeightLine() const { return m_height; }
    GUI::ComboLineCtrlC* GetSideLine() const { return m_side; }
    GUI::ComboLineCtrlC* GetSlopeLine() const { return m_slope; }

private:
    void ShowHeight(long mode);

    GUI::ComboLineCtrlC* m_hinge = nullptr;
    GUI::ComboLineCtrlC* m_mode = nullptr;
    GUI::ComboLineCtrlC* m_offset = nullptr;
    GUI::ComboLineCtrlC* m_height = nullptr;
    GUI::ComboLineCtrlC* m_side = nullptr;
    GUI::ComboLineCtrlC* m_slope = nullptr;
    std::unique_ptr<GUI::ComboLineCtrlC> m_unshownSlope; // without a project configuration
    OBS::ObserverC m_modeObserver;
    OBS::ObserverC m_gradeFormatObserver;
};

class ManualSlopeControllerC : public GUI::ControllerC {
public:
    static constexpr long CONFIG_MENU = 2005;

    ManualSlopeControllerC();
    void OnF2Pressed() override;
};

} // namespace WYM
