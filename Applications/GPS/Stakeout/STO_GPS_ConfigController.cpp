/*
 * Builds the tabbed settings pages on one shared model and moves that model's values to and from
 * an archive. F1 checks the General page before the base handles the key. UpdateModel and
 * ReadModel are a pair: both let the base treat its common part first and then handle the same six
 * values in the same order, for part 1 only.
 */
#include "STO_GPS_ConfigController.h"

#include "STO_ChecksPage.h"
#include "STO_GPS_GeneralPage.h"
#include "STO_HeightsPage.h"

#include "Cpi/CPI_Archive.h"
#include "appframe/ABL_AppConfigLogPage.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "uikit/GUI_TabbedDialog.h"

namespace STO::GPS {

namespace {

constexpr unsigned short TOK_TAB_GENERAL = 34;
constexpr unsigned short TOK_TAB_CHECKS = 35;
constexpr unsigned short TOK_TAB_HEIGHTS = 36;
constexpr unsigned short TOK_TAB_LOG = 37;
constexpr unsigned short TOK_HELP_GENERAL = 111;
constexpr unsigned short TOK_HELP_CHECKS = 112;
// "No %s chosen: choose a %s", with the text of "point" or "line".
constexpr unsigned long MSG_NOTHING_CHOSEN = 5205;
constexpr unsigned short TOK_POINT = 117;
constexpr unsigned short TOK_LINE = 118;
constexpr unsigned short TOK_HELP_HEIGHTS = 113;

} // namespace

ConfigControllerC::ConfigControllerC(STO::ConfigModelC* model, bool withDefaults)
    : STO::ConfigControllerC(withDefaults)
{
    // Null and a model of another type end alike: the controller works on a new ConfigModelC.
    ConfigModelC* own = dynamic_cast<ConfigModelC*>(model);
    if (own == nullptr) {
        own = new ConfigModelC;
    }
    // Only a model made here is released on refusal; one passed in is left to its owner.
    if (!SetModel(own) && own != model) {
        own->Release();
        return;
    }
    const auto app = static_cast<unsigned short>(GetTxtApplicationId());
    auto* tabs = new GUI::TabbedDialogC;
    tabs->SetTxtApplicationId(app);
    tabs->SetTitleTok(APP_NAME_TOKEN); // the screen's title: the desktop reads it here, not on a page
    auto* general = new GeneralPageDialogC(app, own);
    general->SetHelpTok(TOK_HELP_GENERAL);
    auto* checks = new ChecksPageDialogC(app, own);
    checks->SetHelpTok(TOK_HELP_CHECKS);
    auto* heights = new HeightsPageDialogC(app, own);
    heights->SetHelpTok(TOK_HELP_HEIGHTS);
    // New pages of their own: never refused.
    (void)tabs->AddPage(general, TOK_TAB_GENERAL);
    (void)tabs->AddPage(checks, TOK_TAB_CHECKS);
    (void)tabs->AddPage(heights, TOK_TAB_HEIGHTS);
    (void)tabs->AddPage(new ABL::AppConfigLogPageC(own), TOK_TAB_LOG);
    if (AddDialog(DLG_PAGES, tabs)) {
        (void)SetActiveDialog(DLG_PAGES, false); // added just above
    }
}

void ConfigControllerC::OnF1Pressed()
{
    auto* tabs = dynamic_cast<GUI::TabbedDialogC*>(GetDialog(DLG_PAGES));
    // Index 0 is the General page because it is added first. With another page in front the cast
    // gives null and F1 does nothing.
    auto* general = tabs != nullptr ? dynamic_cast<GeneralPageDialogC*>(tabs->GetDialogAtTabIndex(0)) : nullptr;
    if (general == nullptr) {
        return;
    }
    const OrientationT orientation = general->GetShownOrientation();
    // Relies on the order of OrientationT: every value from ORI_KNOWN_POINT_STAKE to
    // ORI_LINE_STORE is taken to need a name. ORI_NORTH, as 0 the default, is stored without one.
    const bool needsName = orientation >= ORI_KNOWN_POINT_STAKE && orientation <= ORI_LINE_STORE;
    if (needsName && general->GetSelectedName(orientation).IsEmpty()) {
        const StringC what(static_cast<unsigned short>(GetTxtApplicationId()),
                           orientation == ORI_LINE_STAKE ? TOK_LINE : TOK_POINT);
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_NOTHING_CHOSEN, GetTxtApplicationId(), what, what)); // acknowledged only
        if (GUI::ComboLineCtrlC* selector = general->GetSelector(orientation)) {
            (void)selector->SetFocus(); // a shown chooser takes the focus
        }
        return;
    }
    STO::ConfigControllerC::OnF1Pressed();
}

// Null is passed on to the base, a model of another type is refused. GetGpsConfigModel casts
// statically and depends on this check.
bool ConfigControllerC::SetModel(GUI::ModelC* model)
{
    if (model != nullptr && dynamic_cast<ConfigModelC*>(model) == nullptr) {
        return false;
    }
    return STO::ConfigControllerC::SetModel(model);
}

void ConfigControllerC::UpdateModel(unsigned long part, CPI::ArchiveC* archive)
{
    STO::ConfigControllerC::UpdateModel(part, archive);
    ConfigModelC* model = GetGpsConfigModel();
    if (model == nullptr || part != 1) {
        return;
    }
    // The defaults go through the setters, so observers hear of them just as they do of values
    // read from an archive.
    if (archive == nullptr) {
        model->SetStakeMode(MODE_ORTHOGONAL);
        model->SetOrientation(ORI_NORTH);
        model->SetOrientPointStake(StringC());
        model->SetOrientPointStore(StringC());
        model->SetOrientLineStake(StringC());
        model->SetOrientLineStore(StringC());
        return;
    }
    // Starts from the current value, which is set again if the extraction leaves the variable
    // untouched.
    unsigned short mode = static_cast<unsigned short>(model->GetStakeMode());
    *archive >> mode;
    model->SetStakeMode(static_cast<StakeModeT>(mode));
    unsigned short orientation = static_cast<unsigned short>(model->GetOrientation());
    *archive >> orientation;
    model->SetOrientation(static_cast<OrientationT>(orientation));
    model->SetOrientPointStake(ReadText(*archive, model->GetOrientPointStake()));
    model->SetOrientPointStore(ReadText(*archive, model->GetOrientPointStore()));
    model->SetOrientLineStake(ReadText(*archive, model->GetOrientLineStake()));
    model->SetOrientLineStore(ReadText(*archive, model->GetOrientLineStore()));
}

// Writes the model into the archive, the opposite direction of UpdateModel. Both numbers go out as
// unsigned short because UpdateModel extracts that type; a change of type or order here must be
// made there too.
void ConfigControllerC::ReadModel(unsigned long part, CPI::ArchiveC* archive)
{
    STO::ConfigControllerC::ReadModel(part, archive);
    const ConfigModelC* model = GetGpsConfigModel();
    if (model == nullptr || archive == nullptr || part != 1) {
        return;
    }
    *archive << static_cast<unsigned short>(model->GetStakeMode());
    *archive << static_cast<unsigned short>(model->GetOrientation());
    *archive << model->GetOrientPointStake().c_str();
    *archive << model->GetOrientPointStore().c_str();
    *archive << model->GetOrientLineStake().c_str();
    *archive << model->GetOrientLineStore().c_str();
}

} // namespace STO::GPS
