#pragma once
// The configuration wizard's page flow over the set it configures.
//
// ConfigSetModelC is the set the wizard and the set management work on
// (its proxy; empty: the active set) and the set's short-wizard flag, the
// first value (a bool) of the set's application record (0, 1); a set
// without the record has the full wizard.
//
// ConfigPanelFlowC says which pages the wizard shows for the set, as
// controller ids the framework makes through its controller factory: the
// first, the next and the previous one, -1 past either end. A flow without a
// configuration-set model answers 0 (and false).
#include "appframe/ABL_ConfigModel.h"
#include "uikit/GUI_Model.h"

namespace ABL {

class ConfigSetModelC : public ConfigModelC {
public:
    static constexpr unsigned long FLAG_APPLICATION = 0;
    static constexpr unsigned long FLAG_KEY = 1;
    static constexpr unsigned long FLAG_VERSION = 1;

    bool IsShortWizard() const { return m_shortWizard; }
    void SetShortWizard(bool shortWizard) { m_shortWizard = shortWizard; }
    // Reads the flag of the set; false when the set has no record.
    bool LoadShortWizardFlag();
    // Writes the flag into the set's record; whether it was written.
    [[nodiscard]] bool StoreShortWizardFlag();

private:
    bool m_shortWizard = false;
};

class ConfigPanelFlowC : public GUI::ModelHandlerC {
public:
    static constexpr long NO_PANEL = -1;

    virtual bool IsPanelShown(bool shortWizard) = 0;
    virtual long GetFirstPanel() = 0;
    virtual long GetNextPanel() = 0;
    virtual long GetPreviousPanel() = 0;
    virtual unsigned short GetPanelTitleTok() = 0;
    // A new flow of the same kind on the same model; the caller owns it.
    virtual ConfigPanelFlowC* Clone() const = 0;

    ConfigSetModelC* GetConfigSetModel() const { return dynamic_cast<ConfigSetModelC*>(GetModel()); }
};

} // namespace ABL
