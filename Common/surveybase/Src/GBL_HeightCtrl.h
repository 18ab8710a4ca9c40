#pragma once
// Info line 215: the local height of the survey model's position, in the
// active coordinate system. Before and after an occupation the height
// follows a changed antenna height (the static height now against the one
// the measurement was reduced by); during one it is the position's.
//
// A position the line converted already (equal to the millimetre) is not
// converted again. A position that cannot be converted into the local
// system, tried twice, leaves the line empty: its height is not a local
// one.
#include "GBL_InfoLineCtrl.h"

#include "SDI_Position.h"

#include <optional>

namespace GBL {

class HeightCtrlC : public InfoLineCtrlC {
public:
    static constexpr long COMBO_LINE_ID = 215;

    HeightCtrlC();
    void ModelMessage(unsigned short event, unsigned long param) override;

protected:
    void Bind(SurveyModelC& model) override;

private:
    std::optional<SDI::PositionC> m_lastPosition;
};

} // namespace GBL
