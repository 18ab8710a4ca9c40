#include "STO_GPS_ConfigController.h"

#include "Cpi/CPI_Archive.h"

namespace STO::GPS {

ConfigControllerC::ConfigControllerC(GUI::ControllerC* parent, STO::ConfigModelC* model)
    : STO::ConfigControllerC(parent)
{
    ConfigModelC* own = dynamic_cast<ConfigModelC*>(model);
    if (own == nullptr) {
        own = new ConfigModelC;
    }
    if (!SetModel(own) && own != model) {
        own->Release();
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
