#pragma once
// The Checks page of the stake-out settings: the position and height checks
// with their limits and the near-point beep with its distance. A check or
// beep set to "no" disables its value line, which keeps its value. The
// reference line application shows the same page with texts of its own.
#include "STO_ConfigModel.h"

#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_Model.h"

namespace STO {

class ChecksPageDialogC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineT : long {
        LINE_POS_CHECK = 1,
        LINE_POS_LIMIT = 2,
        LINE_HT_CHECK = 3,
        LINE_HT_LIMIT = 4,
        LINE_BEEP = 5,
        LINE_BEEP_DIST = 6,
    };

    // The labels of the six lines and the texts of "yes" and "no".
    struct TokensT {
        unsigned short posCheck, posLimit, htCheck, htLimit, beep, beepDist, yes, no;
    };
    static constexpr TokensT STAKEOUT_TOKENS = {60, 61, 62, 63, 64, 65, 54, 55};

    ChecksPageDialogC(unsigned short applicationId, ConfigModelC* model, const TokensT& tokens = STAKEOUT_TOKENS);
    ~ChecksPageDialogC() override;

    void RefreshControls() override;
    void UpdateData() override;

private:
    ConfigModelC* Model() const { return dynamic_cast<ConfigModelC*>(GetModel()); }
    void OnCheckChanged(unsigned short event, unsigned long line);
    // The value line of a check follows its choice.
    void Follow(GUI::ComboLineCtrlC* check, GUI::ComboLineCtrlC* limit);

    unsigned short m_noToken;
    GUI::ComboLineCtrlC* m_posCheck;
    GUI::ComboLineCtrlC* m_posLimit;
    GUI::ComboLineCtrlC* m_htCheck;
    GUI::ComboLineCtrlC* m_htLimit;
    GUI::ComboLineCtrlC* m_beep;
    GUI::ComboLineCtrlC* m_beepDist;
    OBS::ObserverC m_posObserver;
    OBS::ObserverC m_htObserver;
    OBS::ObserverC m_beepObserver;
};

} // namespace STO
