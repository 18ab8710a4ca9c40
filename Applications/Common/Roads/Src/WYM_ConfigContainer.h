#pragma once
// The configurations of the roads sub-applications and the way every part
// of the roads model finds the active one and, through it, the active road
// configuration model, task wizard model, set-out method and set-out model.
//
// Decisions:
// - The container holds at most 5 configurations (owned), filled from the
//   front and kept so: removing one moves those behind it forward, so the
//   slots below GetConfigCount are the configurations in the order added.
//   It keeps an active application id; when no configuration is active, the model look-ups ask
//   the configuration of the default application id, 10040 (roads).
// - A configuration answers, by model kind, the registry id of its models
//   (WYM_ModelManager.h): kind 0 road configuration, kind 1 task wizard;
//   0 means none.
// - The job configuration is an interface that the job screens implement;
//   a configuration without it, or without panel information
//   (WYM_InfoPageConfig.h), answers null.
#include "utilkit/String.h"

#include <array>
#include <memory>

namespace ODM {
class DbDatabaseC;
class DbDatabaseInfoC;
} // namespace ODM

namespace WYM {

class InfoPageConfigC;
class LayerC;
class MenuConfigC;
class PanelInfoC;
class ObjectWizardModelC;
class RoadConfigModelC;
class SetoutMethodContainerC;
class SetoutMethodI;
class SetoutModelC;

enum ApplIdT : unsigned long { APPL_ROADS = 10040, APPL_TUNNEL = 10130 };
enum ConfigModelKindT : long { MK_ROAD_CONFIG = 0, MK_OBJECT_WIZARD = 1 };

class ApplInfoC {
public:
    ApplInfoC(unsigned short nameToken, unsigned long applId) : m_nameToken(nameToken), m_applId(applId) {}
    unsigned short GetApplNameTok() const { return m_nameToken; }
    unsigned long GetApplId() const { return m_applId; }

private:
    unsigned short m_nameToken;
    unsigned long m_applId;
};

class JobConfigI; // WYM_JobConfig.h

class ConfigI {
public:
    ConfigI(unsigned short applNameToken, unsigned long applId) : m_applInfo(applNameToken, applId) {}
    virtual ~ConfigI() = default;
    ConfigI(const ConfigI&) = delete;
    ConfigI& operator=(const ConfigI&) = delete;

    const ApplInfoC& GetApplInfo() const { return m_applInfo; }
    virtual JobConfigI* GetJobConfig() const { return nullptr; }
    virtual PanelInfoC* GetPanelInfo() const { return nullptr; }
    virtual SetoutMethodContainerC* GetSetoutMethodContainer() const { return nullptr; }
    // The entries of the main, configuration and stake and check set-out
    // menus; null for a configuration without that menu.
    virtual MenuConfigC* GetMainMenuConfig() const { return nullptr; }
    virtual MenuConfigC* GetConfigMenuConfig() const { return nullptr; }
    virtual MenuConfigC* GetStakeMenuConfig() const { return nullptr; }
    virtual MenuConfigC* GetCheckMenuConfig() const { return nullptr; }
    // The registry id of the model of that kind, 0 for none.
    virtual unsigned long GetModelId(long kind) const = 0;

private:
    ApplInfoC m_applInfo;
};

class ConfigContainerC {
public:
    static constexpr int PLACES = 5;

    static ConfigContainerC* Instance();
    static void Kill();

    // Takes over the configuration; false (the caller keeps it) for null,
    // an application id already held, or all places taken.
    [[nodiscard]] bool AddConfig(ConfigI* config);
    // Hands the configuration back to the caller, who then owns it; null
    // when none has the application id.
    [[nodiscard]] ConfigI* RemoveConfig(unsigned long applId);
    // Deletes the configuration; false when none has the application id.
    bool DestroyConfig(unsigned long applId);
    int GetConfigCount() const;
    ConfigI* GetConfigByIndex(int index) const;
    ConfigI* GetConfigByApplId(unsigned long applId) const { return ConfigOf(applId); }

    void SetActiveApplId(unsigned long applId) { m_activeApplId = applId; }
    unsigned long GetActiveApplId() const { return m_activeApplId; }
    ConfigI* GetActiveConfig() const { return ConfigOf(m_activeApplId); }
    // The configuration whose jobs the road job screens list: false, and
    // none, for an application id without a configuration with a job.
    [[nodiscard]] bool SetActiveJobMgmtConfig(unsigned long applId);
    ConfigI* GetActiveJobMgmtConfig() const { return ConfigOf(m_jobMgmtApplId); }

    RoadConfigModelC* GetActiveRoadConfigModel() const;
    ObjectWizardModelC* GetActiveObjectWizardModel() const;
    // The active task wizard's selected layer, or null.
    LayerC* GetActiveLayer() const;
    // The road job's database of the active configuration, or null.
    ODM::DbDatabaseC* GetActiveJobDatabase() const;
    SetoutMethodI* GetActiveSetoutMethod() const;
    SetoutModelC* GetActiveSetoutModel() const;
    // The info page configuration of the active method, or null.
    InfoPageConfigC* GetActiveInfoPageConfig() const;
    // 1 to 8 stake, 501 to 508 check; 0 without an active method.
    long GetActiveSetoutType() const;
    bool IsCheckSetoutActive() const;

private:
    ConfigContainerC() = default;
    ConfigI* ConfigOf(unsigned long applId) const;
    unsigned long ModelIdOf(long kind) const;

    std::array<std::unique_ptr<ConfigI>, PLACES> m_configs;
    unsigned long m_activeApplId = 0;
    unsigned long m_jobMgmtApplId = 0;
};

} // namespace WYM
