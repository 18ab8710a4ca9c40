/*
 * Moves a display mask name, a height setting and an edit-height choice between the configuration
 * model and an archive. UpdateModel loads the model and ReadModel writes the archive, so a field
 * added to one must go at the same place and width in the other.
 */
#include "REF_ConfigController.h"

#include "STO_ConfigController.h"

#include "Cpi/CPI_Archive.h"

#include <cstdint>

namespace REF {

ConfigControllerC::ConfigControllerC(bool withDefaults)
    : ABL::AppConfigControllerC(APPLICATION_NUMBER)
{
    SetTxtApplicationId(static_cast<long>(APPLICATION_NUMBER));
    if (!withDefaults) {
        HideFunctionKey(GUI::FK_F5);
    }
}

ConfigModelC* ConfigControllerC::GetRefConfigModel() const
{
    // Null when no model is set or it has another type; the callers below check for that.
    return dynamic_cast<ConfigModelC*>(GetModel());
}

bool ConfigControllerC::IsDtmJobUsed() const
{
    const ConfigModelC* model = GetRefConfigModel();
    return model != nullptr && model->GetHeightSetting() == ConfigModelC::HS_DTM;
}

// Parts 0 and 1 are handled alike and higher ones ignored. A null archive resets the model to
// defaults.
void ConfigControllerC::UpdateModel(unsigned long part, CPI::ArchiveC* archive)
{
    ConfigModelC* model = GetRefConfigModel();
    if (model == nullptr || part > 1) {
        return;
    }
    if (archive == nullptr) {
        model->SetDisplayMaskName(StringC());
        model->SetHeightSetting(ConfigModelC::HS_START_POINT);
        model->SetEditHeight(STO::NO);
    } else {
        model->SetDisplayMaskName(STO::ConfigControllerC::ReadText(*archive, model->GetDisplayMaskName()));
        std::uint16_t value = static_cast<std::uint16_t>(model->GetHeightSetting());
        *archive >> value;
        model->SetHeightSetting(static_cast<ConfigModelC::HeightSettingT>(value));
        value = static_cast<std::uint16_t>(model->GetEditHeight());
        *archive >> value;
        model->SetEditHeight(static_cast<STO::YesNoT>(value));
    }
    // Runs after defaults and archive values alike, handing the mask and edit-height choice to the
    // model's stake-out interface; the height setting stays behind.
    if (auto* stakeout = dynamic_cast<STO::ConfigModelC*>(GetModel())) {
        stakeout->SetDisplayMask(model->GetDisplayMaskName());
        stakeout->SetEditHeight(model->GetEditHeight());
    }
}

// Without an archive nothing happens, unlike in UpdateModel.
void ConfigControllerC::ReadModel(unsigned long part, CPI::ArchiveC* archive)
{
    const ConfigModelC* model = GetRefConfigModel();
    if (model == nullptr || archive == nullptr || part > 1) {
        return;
    }
    *archive << model->GetDisplayMaskName().c_str();
    *archive << static_cast<std::uint16_t>(model->GetHeightSetting());
    *archive << static_cast<std::uint16_t>(model->GetEditHeight());
}

} // namespace REF
