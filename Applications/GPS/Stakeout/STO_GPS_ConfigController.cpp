#include "STO_GPS_ConfigController.h"

#include "STO_ChecksPage.h"
#include "STO_HeightsPage.h"

#include "Cpi/CPI_Archive.h"
#include "appframe/ABL_AppConfigLogPage.h"
#include "uikit/GUI_TabbedDialog.h"

namespace STO::GPS {

namespace {

constexpr unsigned short TOK_TAB_CHECKS = 35;
constexpr unsigned short TOK_TAB_HEIGHTS = 36;
constexpr unsigned short TOK_TAB_LOG = 37;
constexpr unsigned short TOK_HELP_CHECKS = 112;
constexpr unsigned short TOK_HELP_HEIGHTS = 113;

} // namespace

ConfigControllerC::ConfigControllerC(GUI::ControllerC* parent, STO::ConfigModelC* model)
    : STO::ConfigControllerC(parent)
{
    ConfigModelC* own = dynamic_cast<ConfigModelC*>(model);
    if (own == nullptr) {
        own = new ConfigModelC;
    }
    if (!SetModel(own) && own != model) {
        own->Release();
        return;
    }
    const auto app = static_cast<unsigned short>(GetTxtApplicationId());
    auto* tabs = new GUI::TabbedDialogC;
    tabs->SetTxtApplicationId(app);
    auto* checks = new ChecksPageDialogC(app, own);
    checks->SetHelpTok(TOK_HELP_CHECKS);
    auto* heights = new HeightsPageDialogC(app, own);
    heights->SetHelpTok(TOK_HELP_HEIGHTS);
    // New pages of their own: never refused.
    (void)tabs->AddPage(checks, TOK_TAB_CHECKS);
    (void)tabs->AddPage(heights, TOK_TAB_HEIGHTS);
    (void)tabs->AddPage(new ABL::AppConfigLogPageC(own), TOK_TAB_LOG);
    if (AddDialog(DLG_PAGES, tabs)) {
        (void)SetActiveDialog(DLG_PAGES, false); // added just above
    }
}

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
    if (archive == nullptr) {
        model->SetStakeMode(MODE_ORTHOGONAL);
        model->SetOrientation(ORI_NORTH);
        model->SetOrientPointStake(StringC());
        model->SetOrientPointStore(StringC());
        model->SetOrientLineStake(StringC());
        model->SetOrientLineStore(StringC());
        return;
    }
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
