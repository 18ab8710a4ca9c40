/*
 * Owns the configurations and finds the active objects by following a chain: application id,
 * configuration, then either a model id for the registry or the set-out method and its model.
 * Nothing found is cached, so a new active id counts from the next call. A missing link ends the
 * chain with null, or with 0 for ids and types, and callers must test for that.
 */
#include "WYM_ConfigContainer.h"

#include "WYM_JobConfig.h"
#include "WYM_ModelManager.h"
#include "WYM_ObjectWizardModel.h"
#include "WYM_RoadConfigModel.h"
#include "WYM_SetoutMethod.h"
#include "WYM_SetoutModel.h"

#include <algorithm>

namespace WYM {

namespace {

// A reference to a local static pointer, shared by Instance and Kill. It is null before its first
// use, whatever the order in which other statics are initialised.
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

// Deletes the configurations with the container, so pointers to either end here. A later Instance
// call starts again with an empty container.
void ConfigContainerC::Kill()
{
    delete containerInstance();
    containerInstance() = nullptr;
}

bool ConfigContainerC::AddConfig(ConfigI* config)
{
    // Refusing an id already held keeps ids unique, so ConfigOf can stop at its first match.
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

ConfigI* ConfigContainerC::RemoveConfig(unsigned long applId)
{
    for (auto place = m_configs.begin(); place != m_configs.end(); ++place) {
        if (*place != nullptr && (*place)->GetApplInfo().GetApplId() == applId) {
            ConfigI* removed = place->release();
            // With A, B, C in the first slots, releasing B leaves A, null, C; the rotation makes
            // it A, C, null. GetConfigByIndex relies on there being no gap.
            std::rotate(place, place + 1, m_configs.end()); // the empty slot to the back
            return removed;
        }
    }
    return nullptr;
}

bool ConfigContainerC::DestroyConfig(unsigned long applId)
{
    // The temporary owner deletes the configuration when the method returns.
    const std::unique_ptr<ConfigI> removed(RemoveConfig(applId));
    return removed != nullptr;
}

int ConfigContainerC::GetConfigCount() const
{
    return static_cast<int>(std::count_if(m_configs.begin(), m_configs.end(),
                                          [](const std::unique_ptr<ConfigI>& place) { return place != nullptr; }));
}

ConfigI* ConfigContainerC::GetConfigByIndex(int index) const
{
    // Bounded by the count and not by the 5 places: with three configurations, index 3 answers
    // null.
    return index >= 0 && index < GetConfigCount() ? m_configs[static_cast<std::size_t>(index)].get() : nullptr;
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
        // Only the model look-ups fall back to the roads configuration; set-out method and job
        // database answer null without an active one.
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

LayerC* ConfigContainerC::GetActiveLayer() const
{
    const ObjectWizardModelC* wizard = GetActiveObjectWizardModel();
    return wizard != nullptr ? wizard->GetSelectedLayer() : nullptr;
}

bool ConfigContainerC::SetActiveJobMgmtConfig(unsigned long applId)
{
    const ConfigI* config = ConfigOf(applId);
    // A refused id also clears the earlier choice, as 0 is stored in its place.
    m_jobMgmtApplId = config != nullptr && config->GetJobConfig() != nullptr ? applId : 0;
    return m_jobMgmtApplId != 0;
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

InfoPageConfigC* ConfigContainerC::GetActiveInfoPageConfig() const
{
    const SetoutMethodI* method = GetActiveSetoutMethod();
    return method != nullptr ? method->GetInfoPageConfig() : nullptr;
}

long ConfigContainerC::GetActiveSetoutType() const
{
    const SetoutMethodI* method = GetActiveSetoutMethod();
    return method != nullptr ? method->GetSetoutType() : 0;
}

bool ConfigContainerC::IsCheckSetoutActive() const
{
    const long type = GetActiveSetoutType();
    // Type 503 is a check; stake types such as 3, and the 0 of no active method, are not.
    return type >= 501 && type <= 1000;
}

} // namespace WYM
