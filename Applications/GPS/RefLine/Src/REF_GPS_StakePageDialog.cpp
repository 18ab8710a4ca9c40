/*
 * Adapts the GNSS stake page to staking relative to a line or arc, drawing the reference in the
 * bull's-eye and letting the design height be typed when the settings allow it. RefreshControls
 * hands the reference geometry to the model before the base page refreshes, then corrects the arc
 * case and fills the height line. While a height is being typed the height source is HS_NONE,
 * which keeps a refresh from writing into the line; entering the value sets HS_MANUAL. m_built
 * makes sure that the page is built again after it was hidden.
 */
#include "REF_GPS_StakePageDialog.h"

#include "REF_GPS_StakeoutController.h"
#include "REF_RefLineAppl.h"

namespace REF::GPS {

namespace {

// The help texts set in BuildDialog are looked up under this number, not under the text
// application id given to the constructor.
constexpr auto REFLINE_TEXTS = static_cast<unsigned short>(REF::RefLineApplC::APPLICATION_NUMBER);

} // namespace

StakePageDialogC::StakePageDialogC(unsigned long textApplicationId, STO::GPS::StakeoutControllerC* controller,
                                   StakeoutModelC* model)
    : STO::GPS::StakePageDialogC(textApplicationId, controller, model)
{
}

StakeoutControllerC* StakePageDialogC::RefController() const
{
    return dynamic_cast<StakeoutControllerC*>(GetStakeController());
}

bool StakePageDialogC::EditsDesignHeight() const
{
    const StakeoutModelC* model = RefModel();
    const REF::ConfigModelC* settings =
        model != nullptr && model->GetRefLineModel() != nullptr ? model->GetRefLineModel()->GetConfiguration() : nullptr;
    // A missing model, reference or settings object counts as not editable, so callers need no
    // null tests of their own for this question.
    return settings != nullptr && settings->GetEditHeight() == STO::YES;
}

void StakePageDialogC::OnInitDialog()
{
    STO::GPS::StakePageDialogC::OnInitDialog();
    // The height setting (5014) is told on the reference line part's subject.
    StakeoutModelC* model = RefModel();
    REF::ConfigModelC* settings =
        model != nullptr && model->GetRefLineModel() != nullptr ? model->GetRefLineModel()->GetConfiguration() : nullptr;
    if (settings != nullptr) {
        // Joins the observer that serves the stake-out model, so a changed height setting arrives
        // in OnStakeoutModelChanged and rebuilds the page.
        GetStakeModelObs().AddSubject(settings->GetSubject());
    }
}

void StakePageDialogC::BuildDialog()
{
    STO::GPS::StakePageDialogC::BuildDialog();
    const StakeoutModelC* model = RefModel();
    const STO::GPS::ConfigModelC* config = model != nullptr ? model->GetConfigModel() : nullptr;
    // m_built stays false on this way out, so the next activation tries to build again.
    if (config == nullptr) {
        return;
    }
    SetHelpStr(StringC(REFLINE_TEXTS, config->GetStakeMode() == STO::GPS::MODE_POLAR ? TOK_HELP_POLAR : TOK_HELP_ORTHOGONAL));
    StakeoutControllerC* controller = RefController();
    // Runs after the base build because it depends on the height line being there. The source must
    // agree with EditsDesignHeight: a typed height when the line is editable, otherwise the height
    // of the stake point.
    if (GetHtCtrl() != nullptr && controller != nullptr) {
        controller->REF::StakeoutControllerC::SetHeightSource(EditsDesignHeight() ? REF::StakeoutControllerC::HS_MANUAL
                                                                            : REF::StakeoutControllerC::HS_STAKE_POINT);
    }
    m_built = true;
}

void StakePageDialogC::OnDialogActivated()
{
    // Builds only when the page was not built since it was last hidden, and before the base
    // activation, which then finds the lines in place.
    if (!m_built) {
        BuildDialog();
    }
    STO::GPS::StakePageDialogC::OnDialogActivated();
}

void StakePageDialogC::OnHide()
{
    // Makes the next activation build afresh, so that it picks up a stake mode or height setting
    // changed in the meantime.
    m_built = false;
    STO::GPS::StakePageDialogC::OnHide();
}

GBL::BullsEyeDrawCtrlC::OrientationT StakePageDialogC::GetBullsEyeOri() const
{
    const StakeoutModelC* model = RefModel();
    const STO::GPS::ConfigModelC* config = model != nullptr ? model->GetConfigModel() : nullptr;
    const RefLineModelC* reference = model != nullptr ? model->GetRefLineModel() : nullptr;
    // Missing settings are treated as north. Both point orientations share one symbol, and the
    // line orientation becomes an arc only if a reference exists and its task is an arc.
    switch (config != nullptr ? config->GetOrientation() : STO::GPS::ORI_NORTH) {
    case STO::GPS::ORI_SUN:
        return GBL::BullsEyeDrawCtrlC::OT_Sun;
    case STO::GPS::ORI_LAST_POINT:
    case STO::GPS::ORI_KNOWN_POINT_STORE:
        return GBL::BullsEyeDrawCtrlC::OT_OriPoint;
    case STO::GPS::ORI_LINE_STORE:
        return reference != nullptr && reference->IsArcTask() ? GBL::BullsEyeDrawCtrlC::OT_OriArc
                                                              : GBL::BullsEyeDrawCtrlC::OT_OriLine;
    case STO::GPS::ORI_TRAVEL:
        return GBL::BullsEyeDrawCtrlC::OT_Arrow;
    default:
        return GBL::BullsEyeDrawCtrlC::OT_North;
    }
}

void StakePageDialogC::ShowReference(GBL::BullsEyeDrawCtrlC& bullsEye, StakeoutModelC& model) const
{
    // The bull's-eye is centred on the stake point: the reference lies at
    // minus the stake point's offset from it (right positive).
    const STO::ValueC offset = model.GetStakeOffset();
    const STO::ValueC direction = model.GetReferenceDirection();
    // The GNSS stake page orients along the same line (orientation 6).
    model.SetOriLineOffsetStake(offset);
    // Both values are passed on even when invalid, so the model does not keep the line of an
    // earlier stake point.
    model.SetOriLineAngle(direction);
    const RefLineModelC* reference = model.GetRefLineModel();
    if (reference != nullptr && reference->IsArcTask()) {
        const STO::ValueC radius = model.GetArcRadius();
        // An arc needs its radius as well as offset and direction; if one of the three is invalid,
        // no arc is shown.
        const bool shown = offset.IsValid() && direction.IsValid() && radius.IsValid();
        // Line and arc exclude each other. Switching the other one off removes what an earlier
        // task of the other kind left in the drawing.
        bullsEye.ShowOriLine(false);
        if (shown) {
            bullsEye.SetOriArc(-offset.GetValue(), direction.GetValue(), radius.GetValue());
        }
        bullsEye.ShowOriArc(shown);
        return;
    }
    const bool shown = offset.IsValid() && direction.IsValid();
    bullsEye.ShowOriArc(false);
    if (shown) {
        // The sign turns the stake point's offset into the line's position as seen from the
        // centre. A stake point 2.0 to the right of the line gives -2.0, so the line appears 2.0
        // to the left.
        bullsEye.SetOriLine(-offset.GetValue(), direction.GetValue());
    }
    bullsEye.ShowOriLine(shown);
}

void StakePageDialogC::RefreshControls()
{
    StakeoutModelC* model = RefModel();
    // With test data the pointer stays null, which skips both the reference drawing and the arc
    // correction below.
    GBL::BullsEyeDrawCtrlC* bullsEye = UsesTestData() ? nullptr : GetBullsEyeCtrl();
    if (model != nullptr && bullsEye != nullptr) {
        // Has to come before the base refresh, because it also sets the line offset and angle in
        // the model that the base page orients by.
        ShowReference(*bullsEye, *model);
    }
    STO::GPS::StakePageDialogC::RefreshControls();
    const RefLineModelC* reference = model != nullptr ? model->GetRefLineModel() : nullptr;
    if (bullsEye != nullptr && reference != nullptr && reference->IsArcTask() && bullsEye->IsOriLineShown()) {
        // Oriented along an arc the stake page drew its tangent as a line
        // through the stake point too: the arc alone shows the reference.
        bullsEye->ShowOriLine(false);
        bullsEye->BeginDraw();
        bullsEye->EndDraw(); // asks for the repaint
    }
    const StakeoutControllerC* controller = RefController();
    GUI::ComboLineCtrlC* height = GetHtCtrl();
    // HS_NONE means that editing has begun and no value has been entered yet. Returning here keeps
    // a refresh from overwriting the digits being typed.
    if (model == nullptr || controller == nullptr || height == nullptr || !EditsDesignHeight() ||
        controller->REF::StakeoutControllerC::GetHeightSource() == REF::StakeoutControllerC::HS_NONE) {
        return;
    }
    const STO::ValueC design = model->GetManualDesignHeight();
    if (design.IsValid() || GetFocusCtrl() != height) {
        ShowValue(height, design); // an invalid one empties the line, unless the user is typing there
    }
}

void StakePageDialogC::OnPointIdChanged(unsigned short /*event*/, unsigned long /*param*/)
{
    // The point is typed and staked by station and offset: no list to follow.
}

void StakePageDialogC::OnStakeoutModelChanged(unsigned short event, unsigned long param)
{
    if (event != REF::ConfigModelC::EVENT_HEIGHT_SETTING) {
        STO::GPS::StakePageDialogC::OnStakeoutModelChanged(event, param);
        return;
    }
    StakeoutModelC* model = RefModel();
    if (model == nullptr) {
        return;
    }
    // The point id is remembered across the rebuild and put back afterwards, so that a changed
    // height setting does not cost the user the id.
    const StringC pointId = model->GetPointId();
    // Called directly, without regard to m_built, because the page is already built; this also
    // sets the height source anew from the changed setting.
    BuildDialog();
    model->SetPointId(pointId, true);
    RefreshControls();
}

void StakePageDialogC::OnHeightChanged(unsigned short event, unsigned long /*param*/)
{
    StakeoutModelC* model = RefModel();
    StakeoutControllerC* controller = RefController();
    if (!EditsDesignHeight() || model == nullptr || controller == nullptr) {
        return;
    }
    if (event == GUI::ComboLineCtrlC::EV_EDIT_BEGUN) {
        // From here until the value is entered RefreshControls leaves the height line alone.
        controller->REF::StakeoutControllerC::SetHeightSource(REF::StakeoutControllerC::HS_NONE);
        return;
    }
    if (event != GUI::ComboLineCtrlC::EV_ENTERED) {
        return;
    }
    // An emptied line leaves no design height, not one of 0.
    const GUI::EditValueCtrlC* input = GetHtCtrl() != nullptr ? GetHtCtrl()->GetValueInputCtrl() : nullptr;
    const bool typed = input != nullptr && !input->IsEmpty();
    // The first argument marks the value as valid or not. An entered 12.5 gives (true, 12.5) and
    // an entered 0 gives (true, 0.0), while an emptied line gives (false, 0.0), where the number
    // carries no meaning.
    model->SetManualDesignHeight(STO::ValueC(typed, typed ? input->GetValueStd() : 0.0));
    // The source is set before the two calls below: the results are then calculated with the
    // manual height in force, and RefreshControls no longer stops at HS_NONE and shows the
    // accepted value.
    controller->REF::StakeoutControllerC::SetHeightSource(REF::StakeoutControllerC::HS_MANUAL);
    controller->CalcResults();
    RefreshControls();
}

} // namespace REF::GPS
