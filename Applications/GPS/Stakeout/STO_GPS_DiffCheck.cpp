#include "STO_GPS_DiffCheck.h"

#include <cmath>

namespace STO::GPS {

namespace {

constexpr unsigned short TOK_DELTA_HZ = 137;
constexpr unsigned short TOK_FORWARD = 139;
constexpr unsigned short TOK_RIGHT = 140;
constexpr unsigned short TOK_LEFT = 141;
constexpr unsigned short TOK_BACK = 142;
constexpr unsigned short TOK_DELTA_DISTANCE = 207;

// |value| under `positive` or `negative` by its sign; invalid stays invalid.
ValueC unsignedOf(const ValueC& value)
{
    return value.IsValid() ? ValueC::Of(std::fabs(value.GetValue())) : value;
}

} // namespace

DiffCheckDialogC::DiffCheckDialogC(unsigned long applicationId, StakeoutModelC* model)
    : STO::DiffCheckDialogC(applicationId, model), m_gpsModel(model)
{
}

StakeModeT DiffCheckDialogC::stakeMode() const
{
    // Without a model or its settings the page falls back to polar, which is also the default of
    // the settings.
    const ConfigModelC* config = m_gpsModel != nullptr ? m_gpsModel->GetConfigModel() : nullptr;
    return config != nullptr ? config->GetStakeMode() : MODE_POLAR;
}

// The input kind, angle or distance, is fixed here; in the orthogonal mode RefreshControls later
// sets the word by the sign.
GUI::ExtendedComboLineCtrlC* DiffCheckDialogC::CreateLine3()
{
    return stakeMode() == MODE_POLAR ? NewValueLine(LINE_PLANE_1, GUI::ComboLineCtrlC::IC_HzAngle, TOK_DELTA_HZ)
                                     : NewValueLine(LINE_PLANE_1, GUI::ComboLineCtrlC::IC_Distance, TOK_FORWARD);
}

GUI::ExtendedComboLineCtrlC* DiffCheckDialogC::CreateLine4()
{
    return NewValueLine(LINE_PLANE_2, GUI::ComboLineCtrlC::IC_Distance,
                        stakeMode() == MODE_POLAR ? TOK_DELTA_DISTANCE : TOK_RIGHT);
}

void DiffCheckDialogC::RefreshControls()
{
    GUI::ExtendedComboLineCtrlC* line3 = Line3();
    GUI::ExtendedComboLineCtrlC* line4 = Line4();
    if (m_gpsModel != nullptr && line3 != nullptr && line4 != nullptr) {
        const unsigned short app = static_cast<unsigned short>(GetTxtApplicationId());
        ValueC first, second;
        if (stakeMode() == MODE_POLAR) {
            first = m_gpsModel->GetDeltaHz();
            second = m_gpsModel->GetDeltaDist();
        } else {
            // The sign moves from the number to the word: a length of -1.5 reads back 1.5, a cross
            // of 0.3 reads right 0.3.
            const ValueC length = m_gpsModel->GetDeltaLength();
            const ValueC cross = m_gpsModel->GetDeltaCross();
            line3->SetTextTok(length.IsValid() && length.GetValue() > 0.0 ? TOK_FORWARD : TOK_BACK, app);
            line4->SetTextTok(cross.IsValid() && cross.GetValue() > 0.0 ? TOK_RIGHT : TOK_LEFT, app);
            first = unsignedOf(length);
            second = unsignedOf(cross);
        }
        const bool exceeded = m_gpsModel->IsPosLimitExceeded(false);
        ShowValue(line3, first);
        ShowValue(line4, second);
        // One limit test covers both lines, but a line without a valid value gets no marker.
        line3->SetSecondAddOn(Marker(first.IsValid() && exceeded));
        line4->SetSecondAddOn(Marker(second.IsValid() && exceeded));
    }
    STO::DiffCheckDialogC::RefreshControls();
}

DiffCheckControllerC::DiffCheckControllerC(GUI::ControllerC* parent, StakeoutModelC* model)
    : STO::DiffCheckControllerC(parent)
{
    (void)SetModel(model); // the stake-out's model: the controller holds it while it lives
    SetPage(new DiffCheckDialogC(static_cast<unsigned long>(GetTxtApplicationId()), model));
}

} // namespace STO::GPS
