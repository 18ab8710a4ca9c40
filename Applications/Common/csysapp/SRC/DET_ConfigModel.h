#pragma once
// The determination's own settings: the procedure the wizard follows, the
// defaults of a new system and of new pairs, the residual limits and their
// distribution, the fixed parameters of a classic 3D determination and the
// defaults of the one-point localisation. One record of the configuration
// set (application 10030, key 0, version 1) holds them; the configuration
// screen loads and stores it (DET_ConfigPanelController.h).
#include "uikit/GUI_Model.h"
#include "utilkit/String.h"

#include <memory>

namespace CPI {
class ArchiveC;
}
namespace ODM {
class DbHelmert3dTrfParamC;
}

namespace DET {

class ConfigModelC : public GUI::ModelC {
public:
    static constexpr unsigned long ARCHIVE_APPLICATION = 10030;
    static constexpr unsigned long ARCHIVE_KEY = 0;
    static constexpr unsigned long ARCHIVE_VERSION = 1;
    static constexpr double DEFAULT_RESIDUAL_LIMIT = 0.05; // metres

    ConfigModelC();
    ~ConfigModelC() override;

    const StringC& GetConfigSetName() const { return m_configSetName; }
    void SetConfigSetName(const StringC& name) { m_configSetName = name; }
    int GetProcedure() const { return m_procedure; }
    void SetProcedure(int procedure) { m_procedure = procedure; }
    int GetTrafoType() const { return m_trafoType; }
    void SetTrafoType(int type) { m_trafoType = type; }
    int GetHeightChoice() const { return m_heightChoice; }
    void SetHeightChoice(int choice) { m_heightChoice = choice; }
    int GetDefaultPairUse() const { return m_defaultPairUse; }
    void SetDefaultPairUse(int use) { m_defaultPairUse = use; }
    int GetResidualDistribution() const { return m_residualDistribution; }
    void SetResidualDistribution(int kind) { m_residualDistribution = kind; }
    double GetResidLimitA() const { return m_residLimitA; }
    void SetResidLimitA(double limit) { m_residLimitA = limit; }
    double GetResidLimitB() const { return m_residLimitB; }
    void SetResidLimitB(double limit) { m_residLimitB = limit; }
    double GetResidLimitHeight() const { return m_residLimitHeight; }
    void SetResidLimitHeight(double limit) { m_residLimitHeight = limit; }
    // The held copy, or null. The setter copies (null clears); `parameters`
    // may be the held object itself.
    const ODM::DbHelmert3dTrfParamC* GetClassic3dParams() const { return m_classic3d.get(); }
    void SetClassic3dParams(const ODM::DbHelmert3dTrfParamC* parameters);
    int GetLoc1StepChoice1() const { return m_loc1Step[0]; }
    int GetLoc1StepChoice2() const { return m_loc1Step[1]; }
    void SetLoc1StepChoice1(int choice) { m_loc1Step[0] = choice; }
    void SetLoc1StepChoice2(int choice) { m_loc1Step[1] = choice; }
    int GetLoc2StepChoice1() const { return m_loc2Step[0]; }
    int GetLoc2StepChoice2() const { return m_loc2Step[1]; }
    int GetLoc2StepChoice3() const { return m_loc2Step[2]; }
    int GetLoc2StepChoice4() const { return m_loc2Step[3]; }
    void SetLoc2StepChoice1(int choice) { m_loc2Step[0] = choice; }
    void SetLoc2StepChoice2(int choice) { m_loc2Step[1] = choice; }
    void SetLoc2StepChoice3(int choice) { m_loc2Step[2] = choice; }
    void SetLoc2StepChoice4(int choice) { m_loc2Step[3] = choice; }
    int GetLocClassic3dChoice() const { return m_locClassic3d; }
    void SetLocClassic3dChoice(int choice) { m_locClassic3d = choice; }
    unsigned short GetFocusCtrlId() const { return m_focusCtrlId; }
    void SetFocusCtrlId(unsigned short id) { m_focusCtrlId = id; }

    // Everything but the procedure and the set's name to its default.
    void SetDefaults();
    // The 24 values of the record in their order; a missing parameter
    // block is written as a default one.
    void WriteItems(CPI::ArchiveC& archive) const;
    void ReadItems(CPI::ArchiveC& archive);

private:
    StringC m_configSetName;
    int m_procedure = 0;
    int m_trafoType = 0;
    int m_heightChoice = 0;
    int m_defaultPairUse = 0;
    int m_residualDistribution = 0;
    double m_residLimitA = DEFAULT_RESIDUAL_LIMIT;
    double m_residLimitB = DEFAULT_RESIDUAL_LIMIT;
    double m_residLimitHeight = DEFAULT_RESIDUAL_LIMIT;
    std::unique_ptr<ODM::DbHelmert3dTrfParamC> m_classic3d;
    int m_loc1Step[2] = {0, 0};
    int m_loc2Step[4] = {0, 0, 0, 0};
    int m_locClassic3d = 0;
    unsigned short m_focusCtrlId = 0;
};

} // namespace DET
