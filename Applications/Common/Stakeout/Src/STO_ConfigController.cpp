/*
 * Carries the stake-out settings between a ConfigModelC and the archive of the configuration set.
 * SetModel accepts the model and hands over to PrepareModel, which labels it and loads its record
 * if it has none yet. UpdateModel fills the model from an archive, or with defaults when there is
 * none, and ReadModel writes it out. The two must handle the same fields in the same order and
 * with the same types.
 */
#include "STO_ConfigController.h"

#include "Cpi/CPI_Archive.h"

#include <algorithm>
#include <iterator>

namespace STO {

ConfigControllerC::ConfigControllerC(bool withDefaults)
    : ABL::AppConfigControllerC(APPLICATION_NUMBER)
{
    if (!withDefaults) {
        HideFunctionKey(GUI::FK_F5);
    }
}

bool ConfigControllerC::SetModel(GUI::ModelC* model)
{
    // GetStakeConfigModel uses an unchecked static_cast, which is valid only because models of
    // other types are refused here. A null model passes on to the base class.
    if (model != nullptr && dynamic_cast<ConfigModelC*>(model) == nullptr) {
        return false;
    }
    if (!ABL::AppConfigControllerC::SetModel(model)) {
        return false;
    }
    // Runs only after the base class has accepted the model, because PrepareModel fetches it
    // through GetModel.
    PrepareModel();
    return true;
}

void ConfigControllerC::PrepareModel()
{
    ConfigModelC* model = GetStakeConfigModel();
    if (model == nullptr) {
        return;
    }
    // The version, key and numbers are set before the load below, so the model already carries
    // them when its record is read.
    model->SetConfigVersionNumber(CONFIG_VERSION);
    model->SetConfigKey(CONFIG_KEY);
    model->SetAppName(APP_NAME_TOKEN);
    model->SetApplicationNumber(APPLICATION_NUMBER);
    if (!model->IsConfigLoaded()) {
        // No record (a fresh set) is no failure: the defaults are in place.
        (void)LoadConfigData();
    }
}

StringC ConfigControllerC::ReadText(CPI::ArchiveC& archive, const StringC& current)
{
    char16_t text[CPI::ArchiveC::MAX_READ_STRING / sizeof(char16_t)] = {};
    // At most one character less than the buffer holds is copied, so the zero fill always leaves a
    // terminator: a buffer of 8 would take 7. A longer current text is cut.
    const std::u16string_view kept = current.View().substr(0, std::size(text) - 1);
    std::copy(kept.begin(), kept.end(), text);
    archive >> text;
    return StringC(text);
}

YesNoT ConfigControllerC::ReadYesNo(CPI::ArchiveC& archive, YesNoT current)
{
    // Read through an unsigned short, the type ReadModel writes. Starting from the current value
    // gives the read something to keep.
    auto value = static_cast<unsigned short>(current);
    archive >> value;
    return static_cast<YesNoT>(value);
}

double ConfigControllerC::ReadDouble(CPI::ArchiveC& archive, double current)
{
    archive >> current;
    return current;
}

void ConfigControllerC::OnF5Pressed()
{
    if (GetStakeConfigModel() == nullptr) {
        ABL::AppConfigControllerC::OnF5Pressed();
        return;
    }
    // The offset is static in ConfigModelC and not part of this one model, so it has to be saved
    // and put back around the defaults.
    const double offset = ConfigModelC::GetHtOffset();
    ConfigModelC::SetHtOffset(0.0);
    ABL::AppConfigControllerC::OnF5Pressed();
    ConfigModelC::SetHtOffset(offset);
}

bool ConfigControllerC::IsDtmJobUsed() const
{
    const ConfigModelC* model = GetStakeConfigModel();
    // Without a model the answer is false.
    return model != nullptr && model->GetDtmUse() != DTM_NONE;
}

void ConfigControllerC::UpdateModel(unsigned long part, CPI::ArchiveC* archive)
{
    ConfigModelC* model = GetStakeConfigModel();
    if (model == nullptr || part > 1) {
        return;
    }
    if (archive == nullptr) {
        model->SetDisplayMask(StringC());
        model->SetClosestPt(NO);
        model->SetPosCheck(NO);
        model->SetPosLimit(0.02);
        model->SetHtCheck(NO);
        model->SetHtLimit(0.02);
        model->SetBeepNearPt(NO);
        model->SetBeepDist(0.5);
        model->SetEditHeight(NO);
        model->SetDtmUse(DTM_NONE);
        // The log and format file settings are set only in this branch; the archive fields below
        // do not include them, so a read leaves them as they are.
        model->SetLogFileGeneration(false);
        model->SetLogFileName(StringC(u"Stkout.txt"));
        model->SetFormatFileName(StringC(u"COGO.frt"));
        return;
    }
    // Each read passes the model's present value as the fallback. The order must match ReadModel,
    // since the fields are taken one after another.
    model->SetDisplayMask(ReadText(*archive, model->GetDisplayMask()));
    model->SetClosestPt(ReadYesNo(*archive, model->GetClosestPt()));
    model->SetPosCheck(ReadYesNo(*archive, model->GetPosCheck()));
    model->SetPosLimit(ReadDouble(*archive, model->GetPosLimit()));
    model->SetHtCheck(ReadYesNo(*archive, model->GetHtCheck()));
    model->SetHtLimit(ReadDouble(*archive, model->GetHtLimit()));
    model->SetBeepNearPt(ReadYesNo(*archive, model->GetBeepNearPt()));
    model->SetBeepDist(ReadDouble(*archive, model->GetBeepDist()));
    model->SetEditHeight(ReadYesNo(*archive, model->GetEditHeight()));
    unsigned short dtmUse = static_cast<unsigned short>(model->GetDtmUse());
    *archive >> dtmUse;
    model->SetDtmUse(static_cast<DtmUseT>(dtmUse));
}

// Despite the direction its name suggests, this reads from the model and writes to the archive.
// Without a model or an archive nothing is written.
void ConfigControllerC::ReadModel(unsigned long part, CPI::ArchiveC* archive)
{
    const ConfigModelC* model = GetStakeConfigModel();
    if (model == nullptr || archive == nullptr || part > 1) {
        return;
    }
    // Held in a local so that the pointer from c_str() stays valid while it is written.
    const StringC mask = model->GetDisplayMask();
    *archive << mask.c_str();
    *archive << static_cast<unsigned short>(model->GetClosestPt());
    *archive << static_cast<unsigned short>(model->GetPosCheck());
    *archive << model->GetPosLimit();
    *archive << static_cast<unsigned short>(model->GetHtCheck());
    *archive << model->GetHtLimit();
    *archive << static_cast<unsigned short>(model->GetBeepNearPt());
    *archive << model->GetBeepDist();
    *archive << static_cast<unsigned short>(model->GetEditHeight());
    *archive << static_cast<unsigned short>(model->GetDtmUse());
}

} // namespace STO
