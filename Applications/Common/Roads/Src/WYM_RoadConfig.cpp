#include "WYM_RoadConfig.h"

#include "WYM_CrownSetoutMethod.h"
#include "WYM_DtmCheck.h"
#include "WYM_LayerSetoutMethod.h"
#include "WYM_ModelManager.h"
#include "WYM_ObjectWizardModel.h"
#include "WYM_ProjectConfigModel.h"
#include "WYM_RoadConfigModel.h"
#include "WYM_SetoutMenu.h"
#include "WYM_SlopeSetoutMethod.h"
#include "WYM_StringlineSetoutMethod.h"
#include "WYM_XSlopeSetoutMethod.h"

#include "appframe/ABL_ControllerFactory.h"

#include <new>

namespace WYM {

RoadSetoutMethodContainerC::RoadSetoutMethodContainerC()
{
    SetoutMethodI* methods[] = {
        new (std::nothrow) StakeStringlineSetoutMethodC(),
        new (std::nothrow) CheckStringlineSetoutMethodC(),
        new (std::nothrow) StakeIndivStringlineSetoutMethodC(),
        new (std::nothrow) CheckIndivStringlineSetoutMethodC(),
        new (std::nothrow) StakeXSlopeSetoutMethodC(),
        new (std::nothrow) CheckXSlopeSetoutMethodC(),
        new (std::nothrow) StakeSlopeSetoutMethodC(),
        new (std::nothrow) CheckSlopeSetoutMethodC(),
        new (std::nothrow) StakeManualSlopeSetoutMethodC(),
        new (std::nothrow) CheckManualSlopeSetoutMethodC(),
        new (std::nothrow) StakeCrownSetoutMethodC(),
        new (std::nothrow) CheckCrownSetoutMethodC(),
        new (std::nothrow) StakeLayerSetoutMethodC(),
        new (std::nothrow) CheckLayerSetoutMethodC(),
        new (std::nothrow) CheckDTMSetoutMethodC(),
    };
    for (SetoutMethodI* method : methods) {
        if (!AddSetoutMethod(method)) {
            delete method;
        }
    }
}

RoadConfigC::RoadConfigC()
    : ConfigI(1, APPL_ROADS), m_jobConfig(std::make_unique<RoadJobConfigC>()),
      m_methods(std::make_unique<RoadSetoutMethodContainerC>()),
      m_mainMenu(std::make_unique<RoadMainMenuConfigC>()), m_configMenu(std::make_unique<RoadConfigMenuConfigC>()),
      m_stakeMenu(std::make_unique<RoadStakeMenuConfigC>()), m_checkMenu(std::make_unique<RoadCheckMenuConfigC>())
{
}

RoadConfigC::~RoadConfigC() = default;

unsigned long RoadConfigC::GetModelId(long kind) const
{
    switch (kind) {
    case MK_ROAD_CONFIG:
        return MODEL_ROAD_CONFIG;
    case MK_OBJECT_WIZARD:
        return MODEL_OBJECT_WIZARD;
    default:
        return 0;
    }
}

namespace {

void registerModel(GUI::ModelC* model, unsigned long id)
{
    if (!ModelManagerC::Instance()->AddModel(model, id)) {
        delete model;
    }
}

} // namespace

void SetUpRoadsPlugin()
{
    auto* config = new RoadConfigC();
    if (!ConfigContainerC::Instance()->AddConfig(config)) {
        delete config;
    }
    registerModel(new RoadConfigModelC(), MODEL_ROAD_CONFIG);
    registerModel(new ProjectConfigModelC(), MODEL_PROJECT_CONFIG);
    registerModel(new ObjectWizardModelC(), MODEL_OBJECT_WIZARD);
}

void TearDownRoadsPlugin()
{
    ConfigContainerC::Instance()->DestroyConfig(APPL_ROADS);
    ModelManagerC::Kill();
    ConfigContainerC::Kill();
}

namespace {

// The configuration and the models, set up after the screens' factories
// and torn down before them.
struct ConfigLifetimeT {
    ConfigLifetimeT() { SetUpRoadsPlugin(); }
    ~ConfigLifetimeT() { TearDownRoadsPlugin(); }
    ConfigLifetimeT(const ConfigLifetimeT&) = delete;
    ConfigLifetimeT& operator=(const ConfigLifetimeT&) = delete;
};

// What loading the library makes, in this order (unloading destroys it in
// reverse): the screens' factories, then the configuration and the models.
struct PluginLifetimeT {
    ABL::ControllerFactoryC<CheckSetoutMenuControllerC, CheckSetoutMenuControllerC::CONTROLLER_ID> checkMenu;
    ABL::ControllerFactoryC<StakeSetoutMenuControllerC, StakeSetoutMenuControllerC::CONTROLLER_ID> stakeMenu;
    ConfigLifetimeT config;
};

const PluginLifetimeT g_plugin;

} // namespace

} // namespace WYM
