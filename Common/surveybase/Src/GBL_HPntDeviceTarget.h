#pragma once
// The instrument and target heights of one hidden-point computation: the
// device's height above each auxiliary point and the target's above the
// hidden point. F1 keeps them in the model and closes with 1. Settings
// stored while the page is open decide its lines anew and put the
// configured heights into them.
#include "GBL_HPntConfigModel.h"
#include "GBL_HiddenPtModel.h"

#include "obs/OBS_Command.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Dialog.h"

#include <array>

namespace GBL {

class HPntDvceTrgDlgC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineT : long { LINE_INSTRUMENT_A = 1, LINE_TARGET_A, LINE_INSTRUMENT_B, LINE_TARGET_B, LINE_COUNT };
    static constexpr unsigned short TOK_TITLE = 5180;
    static constexpr unsigned short TOK_HELP = 5179;
    static constexpr short COLON_POS = 171;

    explicit HPntDvceTrgDlgC(HiddenPtModelC* model);

    // The line of a number; null while it is not shown.
    GUI::ComboLineCtrlC* GetLine(long line) const;
    void Store();

private:
    // The lines the method and the height offset kind ask for, showing the
    // instrument and target heights of sets A and B.
    void buildLines(double instrumentA, double targetA, double instrumentB, double targetB);
    void OnConfigChanged();

    std::array<GUI::ComboLineCtrlC*, LINE_COUNT> m_lines{};
    HiddenPtConfigWatchC m_configWatch;
};

class HPntDvceTrgCtrlC : public OBS::CommandC, public GUI::ControllerC {
public:
    static constexpr long DLG_HEIGHTS = 0;
    static constexpr unsigned short TOK_STORE = 6225;

    explicit HPntDvceTrgCtrlC(HiddenPtModelC* model);

    HPntDvceTrgDlgC* GetHeightsDialog() const { return m_dialog; }

    void OnInitController() override;
    void OnF1Pressed() override;

private:
    HPntDvceTrgDlgC* m_dialog;
};

} // namespace GBL
