/*
 * Sets up the roads application when its library is loaded and takes it down when it is unloaded,
 * driven by the lifetime of one namespace-scope object. That object first makes the screens'
 * factories, the extras commands and the current project, then registers the roads configuration
 * and three models with the shared containers. Each registration follows the same ownership
 * pattern: the object is created here, offered to a container, and logged and deleted here if the
 * container refuses it. A refusal does not stop the remaining steps, so the application can start
 * with parts absent.
 */
#include "WYM_RoadConfig.h"

#include "WYM_CrownSetoutMethod.h"
#include "WYM_DtmCheck.h"
#include "WYM_ExtrasCommands.h"
#include "WYM_LayerSetoutMethod.h"
#include "WYM_ModelManager.h"
#include "WYM_ObjectWizardModel.h"
#include "WYM_ProjectConfigController.h"
#include "WYM_ProjectConfigModel.h"
#include "WYM_ProjectManagement.h"
#include "WYM_ProjectScreens.h"
#include "WYM_RoadConfigController.h"
#include "WYM_RoadJobScreens.h"
#include "WYM_RoadConfigModel.h"
#include "WYM_SetoutMenu.h"
#include "WYM_SlopeSetoutMethod.h"
#include "WYM_StringlineSetoutMethod.h"
#include "WYM_XSlopeSetoutMethod.h"

#include "appframe/ABL_ControllerFactory.h"
#include "appframe/ABL_MessageLog.h"

#include <cstdio>

namespace WYM {

namespace {

// A part of the plug-in that its container refused is deleted; the roads
// then work without it, which the message log tells.
void logRefused(const char* what, long id)
{
    // snprintf cuts a longer text to the buffer and still terminates it, so a new caller with a
    // long description loses the end of the message and nothing else.
    char line[96];
    std::snprintf(line, sizeof line, "Roads: %s %ld refused, working without it", what, id);
    ABL::LogMessage(line);
}

} // namespace

RoadSetoutMethodContainerC::RoadSetoutMethodContainerC()
{
    SetoutMethodI* methods[] = {
        new StakeStringlineSetoutMethodC(),
        new CheckStringlineSetoutMethodC(),
        new StakeIndivStringlineSetoutMethodC(),
        new CheckIndivStringlineSetoutMethodC(),
        new StakeXSlopeSetoutMethodC(),
        new CheckXSlopeSetoutMethodC(),
        new StakeSlopeSetoutMethodC(),
        new CheckSlopeSetoutMethodC(),
        new StakeManualSlopeSetoutMethodC(),
        new CheckManualSlopeSetoutMethodC(),
        new StakeCrownSetoutMethodC(),
        new CheckCrownSetoutMethodC(),
        new StakeLayerSetoutMethodC(),
        new CheckLayerSetoutMethodC(),
        new CheckDTMSetoutMethodC(),
    };
    // The array order becomes the order in which the methods are offered to the container, so
    // moving an entry moves its index. A refused method is logged before it is deleted, because
    // the message reads its set-out type.
    for (SetoutMethodI* method : methods) {
        if (!AddSetoutMethod(method)) {
            logRefused("set-out method", method->GetSetoutType());
            delete method;
        }
    }
}

RoadConfigC::RoadConfigC()
    : ConfigI(1, APPL_ROADS), m_jobConfig(std::make_unique<RoadJobConfigC>()),
      m_methods(std::make_unique<RoadSetoutMethodContainerC>()),
      m_mainMenu(std::make_unique<RoadMainMenuConfigC>()), m_configMenu(std::make_unique<RoadConfigMenuConfigC>()),
      m_stakeMenu(std::make_unique<RoadStakeMenuConfigC>()), m_checkMenu(std::make_unique<RoadCheckMenuConfigC>()),
      m_panelInfo(std::make_unique<PanelInfoC>())
{
}

RoadConfigC::~RoadConfigC() = default;

// Translates a kind of model into its registry id. Any kind without a case gives 0, as the project
// configuration does, although that model is registered too.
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

// Takes over the model: the registry has it after a successful add, and a refused one is deleted
// here, so callers keep no pointer to it.
void registerModel(GUI::ModelC* model, unsigned long id)
{
    if (!ModelManagerC::Instance()->AddModel(model, id)) {
        logRefused("model", static_cast<long>(id));
        delete model;
    }
}

} // namespace

void SetUpRoadsPlugin()
{
    auto* config = new RoadConfigC();
    if (!ConfigContainerC::Instance()->AddConfig(config)) {
        logRefused("configuration", static_cast<long>(config->GetApplInfo().GetApplId()));
        delete config;
    }
    registerModel(new RoadConfigModelC(), MODEL_ROAD_CONFIG);
    registerModel(new ProjectConfigModelC(), MODEL_PROJECT_CONFIG);
    registerModel(new ObjectWizardModelC(), MODEL_OBJECT_WIZARD);
}

void TearDownRoadsPlugin()
{
    // The configuration is destroyed while the model registry still exists; the registry goes next
    // and the configuration container last.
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
// reverse): the screens' factories, the extras commands, the current
// project, then the configuration and the models.
struct PluginLifetimeT {
    ABL::ControllerFactoryC<RoadConfigControllerC, RoadConfigControllerC::CONTROLLER_ID> roadConfig;
    ABL::ControllerFactoryC<ProjectConfigControllerC, ProjectConfigControllerC::CONTROLLER_ID> projectConfig;
    ABL::ControllerFactoryC<CheckSetoutMenuControllerC, CheckSetoutMenuControllerC::CONTROLLER_ID> checkMenu;
    ABL::ControllerFactoryC<StakeSetoutMenuControllerC, StakeSetoutMenuControllerC::CONTROLLER_ID> stakeMenu;
    ExtrasCommandsC extras;
    ABL::ControllerFactoryC<EditProjectControllerC, EditProjectControllerC::CONTROLLER_ID> editProject;
    ABL::ControllerFactoryC<EditRoadJobControllerC, EditRoadJobControllerC::CONTROLLER_ID> editRoadJob;
    CurrentProjectC project;
    ConfigLifetimeT config;
};

// Nothing refers to this object by name; its constructor and destructor do the work. It is built
// during static initialisation, whose order between source files is not fixed, so code reached
// from here must not rely on another file's dynamically initialised globals.
const PluginLifetimeT g_plugin;

} // namespace

} // namespace WYM
