/*
 * Supplies the stake-out controller with its dialog and settles who sets which title. The
 * controller's constructor hands Make to its base as the dialog maker. Page and titles are then
 * worked out from the model and controller the base holds, cast to this application's types where
 * they are used.
 */
#include "REF_GPS_StakeoutDialog.h"

#include "REF_GPS_StakePageDialog.h"
#include "REF_GPS_StakeoutController.h"
#include "REF_RefLineAppl.h"

#include "STO_StakeoutController.h"

namespace REF::GPS {

namespace {

// Two text sources: the dialog is made on 10005, while the page title tokens 78 and 171 are looked
// up under the reference line application's number.
constexpr unsigned short STAKEOUT_DIALOG_STAKEOUT_TEXTS = 10005;
constexpr auto STAKEOUT_DIALOG_REFLINE_TEXTS = static_cast<unsigned short>(REF::RefLineApplC::APPLICATION_NUMBER);

} // namespace

StakeoutDialogC::StakeoutDialogC(unsigned long textApplicationId, STO::GPS::StakeoutControllerC* controller,
                                 StakeoutModelC* model, ABL::MapDialogC* mapPage)
    : STO::GPS::StakeoutDialogC(textApplicationId, controller, model, mapPage)
{
}

STO::GPS::StakeoutDialogC* StakeoutDialogC::Make(STO::GPS::StakeoutControllerC* controller,
                                                 STO::GPS::StakeoutModelC* model, ABL::MapDialogC* mapPage)
{
    return new StakeoutDialogC(STAKEOUT_DIALOG_STAKEOUT_TEXTS, controller, dynamic_cast<StakeoutModelC*>(model), mapPage);
}

RefLineModelC* StakeoutDialogC::Reference() const
{
    // Null for a model of another type; OnDialogActivated then leaves the page title as it is.
    const auto* model = dynamic_cast<const StakeoutModelC*>(GetStakeoutModel());
    return model != nullptr ? model->GetRefLineModel() : nullptr;
}

GUI::BaseDialogC* StakeoutDialogC::CreateStakePage()
{
    return new StakePageDialogC(GetTxtApplicationId(), dynamic_cast<STO::GPS::StakeoutControllerC*>(GetStakeController()),
                                dynamic_cast<StakeoutModelC*>(GetStakeoutModel()));
}

void StakeoutDialogC::OnInitDialog()
{
    STO::GPS::StakeoutDialogC::OnInitDialog();
    // The base titled the dialog by the stake mode: a grid point's title
    // replaces it.
    auto* controller = dynamic_cast<StakeoutControllerC*>(GetStakeController());
    if (controller != nullptr && controller->IsGridTask()) {
        controller->ShowGridTitle();
    }
}

void StakeoutDialogC::OnDialogActivated()
{
    int index = -1;
    GUI::BaseDialogC* page = GetDialogForId(STO::StakeoutControllerC::PAGE_STAKE, index);
    const RefLineModelC* reference = Reference();
    if (page != nullptr && reference != nullptr) {
        // The reference's kind is read anew at each activation, not kept in the dialog.
        page->SetTitleStr(StringC(STAKEOUT_DIALOG_REFLINE_TEXTS, reference->IsArcTask() ? TOK_PAGE_ARC : TOK_PAGE_LINE));
    }
    STO::GPS::StakeoutDialogC::OnDialogActivated();
}

void StakeoutDialogC::OnStakeoutConfigChanged(unsigned short event, unsigned long param)
{
    // Events other than the three tested here end in this method: a changed orientation, for one,
    // is not passed to the base dialog.
    if (event == STO::EV_POS_UPDATE_RATE || event == STO::EV_DISPLAY_MASK) {
        STO::GPS::StakeoutDialogC::OnStakeoutConfigChanged(event, param); // the display page follows
    } else if (event == STO::EV_STAKE_MODE) {
        auto* controller = dynamic_cast<StakeoutControllerC*>(GetStakeController());
        // Without a controller of this type the task counts as no grid, so the dialog is still
        // titled by stake mode.
        if (controller == nullptr || !controller->IsGridTask()) {
            SetDialogTitle(); // a grid keeps its point's title
        }
    }
}

} // namespace REF::GPS
