/*
 * Loads, resets and stores one application's configuration set behind a tabbed settings screen.
 * Loading finds the record by the model's keys and version and reads it in sequence into the
 * model; storing writes the same sequence back, so both must change together. F1 updates the model
 * from the active dialog, stores it and closes; F5 puts defaults into the model without storing
 * them.
 */
#include "appframe/ABL_AppConfigController.h"

#include "Cpi/CPI_Archive.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_ConfigSetRecord.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Dialog.h"

#include <algorithm>

namespace ABL {

namespace {

constexpr unsigned short TOK_DEFAULTS = 7679;
constexpr std::size_t NAME_BUFFER = CPI::ArchiveC::MAX_READ_STRING / sizeof(char16_t);
// Strictly less, so a name of MAX_NAME characters still leaves room for the terminator.
static_assert(AppConfigControllerC::MAX_NAME < NAME_BUFFER);

CPI::ConfigSetArchiveC recordOf(const AppConfigModelC& model)
{
    return ConfigSetRecord(model.GetApplicationNumber(), model.GetConfigKey(), model.GetConfigSetProxy());
}

StringC readName(CPI::ArchiveC& archive)
{
    char16_t name[NAME_BUFFER] = {};
    archive >> name;
    return StringC(name);
}

void writeName(CPI::ArchiveC& archive, const StringC& name)
{
    // The cut keeps the name within what readName can take back; the copy supplies the terminator
    // that a view's substring may lack.
    const std::u16string cut(name.View().substr(0, AppConfigControllerC::MAX_NAME));
    archive << cut.c_str();
}

} // namespace

AppConfigControllerC::AppConfigControllerC(unsigned long applNo) : m_applNo(applNo)
{
    SetTxtApplicationId(static_cast<long>(applNo));
    SetFunctionKey(GUI::FK_F1, FKDef(0, TOK_CONT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F5, FKDef(0, TOK_DEFAULTS, FKDef::FLAG_ENABLED, this));
}

void AppConfigControllerC::OnF1Pressed()
{
    GUI::BaseDialogC* dialog = GetActiveDialog();
    if (dialog != nullptr) {
        dialog->UpdateData();
    }
    if (!StoreConfigData()) {
        GUI::DesktopC::Instance()->MessageShow(MSG_NOT_STORED);
        // The screen stays open and the model keeps its modified mark.
        return;
    }
    if (AppConfigModelC* model = GetAppConfigModel()) {
        model->Modified(false);
    }
    static_cast<void>(Close(GUI::EC_KEY_CONT, false));
}

void AppConfigControllerC::OnF5Pressed()
{
    AppConfigModelC* model = GetAppConfigModel();
    if (model == nullptr) {
        return;
    }
    model->SetLogFileGeneration(false);
    // A null archive means there is no record to read, as after a load that found none.
    UpdateModel(CONFIG_PART, nullptr);
    model->Modified(true);
    if (GUI::BaseDialogC* dialog = GetActiveDialog()) {
        dialog->RefreshControls();
    }
}

bool AppConfigControllerC::SetModel(GUI::ModelC* model)
{
    auto* settings = dynamic_cast<AppConfigModelC*>(model);
    if (model != nullptr && settings == nullptr) {
        return false;
    }
    // Zero means not set; a number the model already has is kept.
    if (settings != nullptr && settings->GetApplicationNumber() == 0) {
        settings->SetApplicationNumber(m_applNo);
    }
    return GUI::TabbedControllerC::SetModel(model);
}

void AppConfigControllerC::SetConfigSetName(const StringC& name)
{
    if (AppConfigModelC* model = GetAppConfigModel()) {
        model->SetConfigSetName(name);
    }
}

bool AppConfigControllerC::LoadConfigData()
{
    AppConfigModelC* model = GetAppConfigModel();
    if (model == nullptr) {
        return false;
    }
    CPI::ConfigSetArchiveC archive = recordOf(*model);
    const bool found = LoadRecordOfVersion(archive, model->GetConfigVersionNumber());
    if (found) {
        UpdateModel(CONFIG_PART, &archive);
        // Must follow the order in StoreConfigData: the part written by ReadModel, the flag, then
        // the two names.
        bool logFile = false;
        archive >> logFile;
        model->SetLogFileGeneration(logFile);
        model->SetLogFileName(readName(archive));
        model->SetFormatFileName(readName(archive));
    } else {
        UpdateModel(CONFIG_PART, nullptr);
    }
    // Set even when no record was found, so just the return value tells whether stored values were
    // read.
    model->SetConfigLoaded(true);
    return found;
}

bool AppConfigControllerC::StoreConfigData()
{
    AppConfigModelC* model = GetAppConfigModel();
    if (model == nullptr) {
        return false;
    }
    CPI::ConfigSetArchiveC archive = recordOf(*model);
    if (!archive.SetVersionNumber(model->GetConfigVersionNumber())) {
        return false;
    }
    ReadModel(CONFIG_PART, &archive);
    archive << model->IsLogFileGeneration();
    writeName(archive, model->GetLogFileName());
    writeName(archive, model->GetFormatFileName());
    return archive.Store();
}

// Whatever UpdateModel reads must match what ReadModel writes for the same part, or the flag and
// names behind it are read from the wrong place.
void AppConfigControllerC::UpdateModel(unsigned long, CPI::ArchiveC*) {}

void AppConfigControllerC::ReadModel(unsigned long, CPI::ArchiveC*) {}

} // namespace ABL
