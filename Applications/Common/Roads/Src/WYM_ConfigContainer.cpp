#include "WYM_ConfigContainer.h"

#include "WYM_ModelManager.h"
#include "WYM_ObjectWizardModel.h"
#include "WYM_RoadConfigModel.h"
#include "WYM_SetoutMethod.h"
#include "WYM_SetoutModel.h"

namespace WYM {

namespace {

ConfigContainerC*& containerInstance()
{
    static ConfigContainerC* container = nullptr;
    return container;
}

} // namespace

ConfigContainerC* ConfigContainerC::Instance()
{
    if (containerInstance() == nullptr) {
        containerInstance() = new ConfigContainerC();
    }
    return containerInstance();
}

void ConfigContainerC::Kill()
{
    delete containerInstance();
    containerInstance() = nullptr;
}

bool ConfigContainerC::AddConfig(ConfigI* config)
{
    if (config == nullptr || ConfigOf(config->GetApplInfo().GetApplId()) != nullptr) {
        return false;
    }
    for (std::unique_ptr<ConfigI>& place : m_configs) {
        if (place == nullptr) {
            place.reset(config);
            return true;
        }
    }
    return false;
}

void ConfigContainerC::DestroyConfig(unsigned long applId)
{
    for (std::unique_ptr<ConfigI>& place : m_configs) {
        if (place != nullptr && place->GetApplInfo().GetApplId() == applId) {
            place.reset();
        }
    }
}

int ConfigContainerC::GetConfigCount() const
{
    int count = 0;
    for (const std::unique_ptr<ConfigI>& place : m_configs) {
        count += place != nullptr ? 1 : 0;
    }
    return count;
}

ConfigI* ConfigContainerC::GetConfigByIndex(int index) const
{
    for (const std::unique_ptr<ConfigI>& place : m_configs) {
        if (place != nullptr && index-- == 0) {
            return place.get();
        }
    }
    return nullptr;
}

ConfigI* ConfigContainerC::ConfigOf(unsigned long applId) const
{
    for (const std::unique_ptr<ConfigI>& place : m_configs) {
        if (place != nullptr && place->GetApplInfo().GetApplId() == applId) {
            return place.get();
        }
    }
    return nullptr;
}

unsigned long ConfigContainerC::ModelIdOf(long kind) const
{
    const ConfigI* config = GetActiveConfig();
    if (config == nullptr) {
        config = ConfigOf(APPL_ROADS);
    }
    return config != nullptr ? config->GetModelId(kind) : 0;
}

RoadConfigModelC* ConfigContainerC::GetActiveRoadConfigModel() const
{
    const unsigned long id = ModelIdOf(MK_ROAD_CONFIG);
    return id != 0 ? GetRegisteredModel<RoadConfigModelC>(id) : nullptr;
}

ObjectWizardModelC* ConfigContainerC::GetActiveObjectWizardModel() const
{
    const unsigned long id = ModelIdOf(MK_OBJECT_WIZARD);
    return id != 0 ? GetRegisteredModel<ObjectWizardModelC>(id) : nullptr;
}

ODM::DbDatabaseC* ConfigContainerC::GetActiveJobDatabase() const
{
    const ConfigI* config = GetActiveConfig();
    const JobConfigI* job = config != nullptr ? config->GetJobConfig() : nullptr;
    return job != nullptr ? job->GetJobDatabase() : nullptr;
}

SetoutMethodI* ConfigContainerC::GetActiveSetoutMethod() const
{
    const ConfigI* config = GetActiveConfig();
    const SetoutMethodContainerC* methods = config != nullptr ? config->GetSetoutMethodContainer() : nullptr;
    return methods != nullptr ? methods->GetActiveSetoutMethod() : nullptr;
}

SetoutModelC* ConfigContainerC::GetActiveSetoutModel() const
{
    const SetoutMethodI* method = GetActiveSetoutMethod();
    return method != nullptr ? method->GetSetoutModel() : nullptr;
}

long ConfigContainerC::GetActiveSetoutType() const
{
    const SetoutMethodI* method = GetActiveSetoutMethod();
    return method != nullptr ? method->GetSetoutType() : 0;
}

bool ConfigContainerC::IsCheckSetoutActive() const
{
    const long type = GetActiveSetoutType();
    return type >= 501 && type <= 1000;
}

} // namespace WYM
