/*
 * Shows the height of the survey model's position after converting it to the active system's local
 * grid. Messages from the model's position subject drive it: ModelMessage compares the position
 * with the last one it handled, converts it if it differs, and corrects the height for the antenna
 * when the survey is ready or stopped.
 */
#include "GBL_HeightCtrl.h"

#include "CVT_ActiveCoordSys.h"
#include "CVT_Error.h"
#include "utilkit/CTT_Compare.h"

namespace GBL {

namespace {

constexpr int MILLIMETRES = 3;
// Latitude and longitude in radians to a tenth of a millimetre on the ground.
constexpr int RADIAN_DIGITS = 10;
constexpr long ELLIPSOIDAL = 2;

// The same place and height, to the millimetre.
bool sameAs(const SDI::PositionC& a, const SDI::PositionC& b)
{
    const SDI::CoordinatePointC& p = a.GetCoords();
    const SDI::CoordinatePointC& q = b.GetCoords();
    // Ellipsoidal ordinates 1 and 2 are angles and need finer digits than metres; the height is
    // compared to the millimetre in both cases. Positions of different system or datum kind count
    // as different whatever their numbers.
    const int digits = a.GetCRS().GetSystemKind() == ELLIPSOIDAL ? RADIAN_DIGITS : MILLIMETRES;
    return a.GetCRS().GetSystemKind() == b.GetCRS().GetSystemKind() &&
           a.GetCRS().GetDatumKind() == b.GetCRS().GetDatumKind() &&
           CTT::EqualIngoreDigits(p.GetOrd1(), q.GetOrd1(), digits) &&
           CTT::EqualIngoreDigits(p.GetOrd2(), q.GetOrd2(), digits) &&
           CTT::EqualIngoreDigits(p.GetOrd3(), q.GetOrd3(), MILLIMETRES);
}

// The position in the active system's local grid; none when it cannot be
// converted.
std::optional<SDI::PositionC> local(const SDI::PositionC& position)
{
    // Only conversion errors become an empty result; any other exception passes through to the
    // caller.
    try {
        SDI::PositionC result;
        CVT::ActiveCoordSysC().Convert2LocalGridPosition(position, result);
        return result;
    } catch (const CVT::ErrorC&) {
        return std::nullopt;
    }
}

} // namespace

HeightCtrlC::HeightCtrlC() : InfoLineCtrlC(IC_Distance, COMBO_LINE_ID, 6598, CS_FocusUnable, false)
{
    // Empty must be allowed, since the line has no value before the first position and after a
    // failed conversion.
    SetEmptyAllowed(true);
    Value().SetEmpty();
}

void HeightCtrlC::Bind(SurveyModelC& model)
{
    AttachModel(model.GetPositionSubject());
}

void HeightCtrlC::ModelMessage(unsigned short, unsigned long)
{
    const SurveyModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    const SDI::PositionC position = model->GetPosition();
    if (m_lastPosition && sameAs(*m_lastPosition, position)) {
        return;
    }
    m_lastPosition = position;
    const std::optional<SDI::PositionC> converted = local(position);
    if (!converted) {
        Value().SetEmpty();
        return;
    }
    double height = converted->GetCoords().GetOrd3();
    const SurveyStateT state = model->GetSurveyState();
    if (state == SS_Ready || state == SS_Stopped) {
        SDI::GPSAntHeightC measured;
        // Without a measured antenna height nothing counts as already reduced, so the full static
        // height is subtracted. For example, 100.000 reduced by 2.000 with a static height now of
        // 1.800 shows 100.200.
        const float reducedBy = model->GetMeasData().GetAntHeight(measured) ? measured.GetVertAntHeight() : 0.0f;
        height -= model->GetStaticAntHeight().GetVertAntHeight() - reducedBy;
    }
    Value().SetValueStd(height);
}

} // namespace GBL
