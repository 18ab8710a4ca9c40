#pragma once
// The framework's quality line (combo line 154): the coordinate quality of
// a survey model's current position, beside the PDOP line of the measuring
// screens.
//
// Decisions of this stand-in:
// - SetModel takes a SurveyModelC only; the line follows its position
//   subject.
// - The value is the position's and height's coordinate quality
//   (SDI::PositionC::CalculateCQ kind 3), in metres; it is empty while the
//   position carries none. The line only shows: it cannot take the focus.
// - Label token 6894 of the shared texts.
#include "appframe/ABL_SurveyModel.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Model.h"

namespace ABL {

class QualityLineCtrlC : public OBS::CommandC, public GUI::ModelHandlerC, public GUI::ComboLineCtrlC {
public:
    static constexpr long COMBO_LINE_ID = 154;
    static constexpr unsigned short TOK_QUALITY = 6894;
    // CalculateCQ's kind: position and height.
    static constexpr unsigned short CQ_POSITION_AND_HEIGHT = 3;

    QualityLineCtrlC();
    ~QualityLineCtrlC() override;

    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;

private:
    void OnPositionChanged(unsigned short event, unsigned long param);

    OBS::ObserverC m_positionObserver;
};

} // namespace ABL
