/*
 * Builds the settings screen as one tabbed dialog over a single settings model and moves the GNSS
 * part of that model to and from a configuration archive. The constructor gives the model its
 * identity, loads it if that has not happened yet, and then hangs the pages on it. UpdateModel
 * fills the model from an archive or with defaults, and ReadModel writes it out. Both let the base
 * class handle its fields first, and both must keep the same field order because the archive is
 * read in sequence. OnF1Pressed holds the screen open while a known-point orientation has no
 * point.
 */
#include "REF_GPS_ConfigController.h"

#include "REF_GPS_GeneralPage.h"
#include "REF_HeightsPage.h"
#include "STO_ChecksPage.h"
#include "STO_ConfigController.h"

#include "Cpi/CPI_Archive.h"
#include "appframe/ABL_AppConfigLogPage.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "uikit/GUI_TabbedDialog.h"

namespace REF::GPS {

namespace {

constexpr unsigned short TOK_TAB_GENERAL = 39;
constexpr unsigned short TOK_TAB_CHECKS = 40;
constexpr unsigned short TOK_TAB_HEIGHTS = 41;
constexpr unsigned short TOK_TAB_LOG = 42;
constexpr unsigned short TOK_HELP_GENERAL = 46;
constexpr unsigned short TOK_HELP_CHECKS = 47;
constexpr unsigned short TOK_HELP_HEIGHTS = 48;
constexpr STO::ChecksPageDialogC::TokensT CHECKS_TOKENS = {25, 26, 27, 28, 29, 30, 36, 37};

} // namespace

ConfigControllerC::ConfigControllerC(ConfigModelC* model, bool withDefaults)
    : REF::ConfigControllerC(withDefaults)
{
    // From here on the code works with one model, whether handed in or made here, so the pages
    // below share their settings through it.
    ConfigModelC* own = model != nullptr ? model : new ConfigModelC;
    own->SetConfigKey(CONFIG_KEY);
    own->SetConfigVersionNumber(CONFIG_VERSION);
    own->SetApplicationNumber(APPLICATION_NUMBER);
    own->SetAppName(APP_NAME_TOKEN);
    (void)SetModel(own); // a settings model: always taken
    // Key and version are set above because LoadConfigData takes no argument naming the record. A
    // model that arrives already loaded is not read again, so values changed since its load
    // survive.
    if (!own->IsConfigLoaded()) {
        // No record (a fresh set) is no failure: the defaults are in place.
        (void)LoadConfigData();
    }
    // Set after the load, so that these values hold whatever the load left in the model.
    own->SetDtmUse(STO::DTM_NONE);
    STO::ConfigModelC::SetHtOffset(0.0);

    const auto app = static_cast<unsigned short>(GetTxtApplicationId());
    auto* tabs = new GUI::TabbedDialogC;
    tabs->SetTxtApplicationId(app);
    tabs->SetTitleTok(APP_NAME_TOKEN); // the screen's title: the desktop reads it here, not on a page
    auto* general = new GeneralPageDialogC(app, own);
    general->SetHelpTok(TOK_HELP_GENERAL);
    auto* checks = new STO::ChecksPageDialogC(app, own, CHECKS_TOKENS);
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

GeneralPageDialogC* ConfigControllerC::GeneralPage() const
{
    auto* tabs = dynamic_cast<GUI::TabbedDialogC*>(GetDialog(DLG_PAGES));
    // Index 0 relies on the constructor adding the General page first. With another page there the
    // cast gives null, and OnF1Pressed would pass over its point test.
    return tabs != nullptr ? dynamic_cast<GeneralPageDialogC*>(tabs->GetDialogAtTabIndex(0)) : nullptr;
}

void ConfigControllerC::OnF1Pressed()
{
    // The test asks the page and not the model, because a choice reaches the model only in the
    // page's UpdateData. If the model still says north but the user has just picked the known
    // point, the missing point is noticed here.
    GeneralPageDialogC* general = GeneralPage();
    if (general != nullptr && general->GetShownOrientation() == STO::GPS::ORI_KNOWN_POINT_STORE &&
        general->GetSelectedPoint().IsEmpty()) {
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_NO_POINT, 0)); // acknowledged only
        if (GUI::ComboLineCtrlC* points = general->GetPointLine()) {
            (void)points->SetFocus(); // a shown list takes the focus
        }
        // Leaving before the base call keeps the key press from being handled as a normal
        // continue.
        return;
    }
    REF::ConfigControllerC::OnF1Pressed();
}

void ConfigControllerC::UpdateModel(unsigned long part, CPI::ArchiveC* archive)
{
    // The base call comes first because its fields stand ahead of the GNSS fields in part 1. It
    // leaves the archive positioned at the orientation.
    REF::ConfigControllerC::UpdateModel(part, archive);
    ConfigModelC* model = GetGpsConfigModel();
    if (model == nullptr || part != 1) {
        return;
    }
    // A null archive is the request for defaults: every GNSS setting gets a fixed value and
    // nothing is read.
    if (archive == nullptr) {
        model->SetOrientation(STO::GPS::ORI_NORTH);
        model->SetOrientPointStore(StringC());
        model->SetStakeMode(STO::GPS::MODE_ORTHOGONAL);
        model->SetPosCheck(STO::NO);
        model->SetPosLimit(0.02);
        model->SetHtCheck(STO::NO);
        model->SetHtLimit(0.02);
        model->SetBeepNearPt(STO::NO);
        model->SetBeepDist(0.5);
        model->SetLogFileGeneration(false);
        model->SetLogFileName(StringC(u"RefLine.txt"));
        model->SetFormatFileName(StringC(u"REF.frt"));
        return;
    }
    // The enum passes through an unsigned short because ReadModel writes it in that width. Another
    // type here would shift the reading of all fields after it.
    auto orientation = static_cast<unsigned short>(model->GetOrientation());
    *archive >> orientation;
    model->SetOrientation(static_cast<STO::GPS::OrientationT>(orientation));
    model->SetOrientPointStore(STO::ConfigControllerC::ReadText(*archive, model->GetOrientPointStore()));
    auto mode = static_cast<unsigned short>(model->GetStakeMode());
    *archive >> mode;
    model->SetStakeMode(static_cast<STO::GPS::StakeModeT>(mode));
    model->SetPosCheck(STO::ConfigControllerC::ReadYesNo(*archive, model->GetPosCheck()));
    model->SetPosLimit(STO::ConfigControllerC::ReadDouble(*archive, model->GetPosLimit()));
    model->SetHtCheck(STO::ConfigControllerC::ReadYesNo(*archive, model->GetHtCheck()));
    model->SetHtLimit(STO::ConfigControllerC::ReadDouble(*archive, model->GetHtLimit()));
    model->SetBeepNearPt(STO::ConfigControllerC::ReadYesNo(*archive, model->GetBeepNearPt()));
    model->SetBeepDist(STO::ConfigControllerC::ReadDouble(*archive, model->GetBeepDist()));
}

void ConfigControllerC::ReadModel(unsigned long part, CPI::ArchiveC* archive)
{
    // The reference line fields must be in the archive before the GNSS fields, matching the order
    // in which UpdateModel takes them out.
    REF::ConfigControllerC::ReadModel(part, archive);
    const ConfigModelC* model = GetGpsConfigModel();
    // The fields below carry no names, only positions. One that is added, removed or moved needs
    // the same change in UpdateModel, or the values behind it land in the wrong settings.
    if (model == nullptr || archive == nullptr || part != 1) {
        return;
    }
    *archive << static_cast<unsigned short>(model->GetOrientation());
    *archive << model->GetOrientPointStore().c_str();
    *archive << static_cast<unsigned short>(model->GetStakeMode());
    *archive << static_cast<unsigned short>(model->GetPosCheck());
    *archive << model->GetPosLimit();
    *archive << static_cast<unsigned short>(model->GetHtCheck());
    *archive << model->GetHtLimit();
    *archive << static_cast<unsigned short>(model->GetBeepNearPt());
    *archive << model->GetBeepDist();
}

} // namespace REF::GPS
