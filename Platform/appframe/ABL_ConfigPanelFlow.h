#pragma once
// The configuration wizard's page flow over the set it configures.
//
// ConfigSetModelC is the set the wizard and the set management work on
// (its proxy; empty: the active set) and the set's short-wizard flag, the
// first value (a bool) of the set's application record (0, 1) of version 1;
// a set without the record has the full wizard, and so has a set whose
// record is of another version (refused with a line on the message log).
//
// ConfigPanelFlowC says which pages the wizard shows for the set, as
// controller ids the framework makes through its controller factory: the
// first, the next and the previous one, -1 past either end. A flow without a
// configuration-set model answers 0 (and false).
#include "appframe/ABL_ConfigModel.h"
#include "uikit/GUI_Model.h"
#include "utilkit/String.h"

#include <cstdint>

namespace ABL {

class ConfigSetModelC : public ConfigModelC {
public:
    static constexpr unsigned long FLAG_APPLICATION = 0;
    static constexpr unsigned long FLAG_KEY = 1;
    static constexpr unsigned long FLAG_VERSION = 1;

    bool IsShortWizard() const { return m_shortWizard != 0; }
    void SetShortWizard(bool shortWizard) { m_shortWizard = shortWizard ? 1 : 0; }
    // Reads the flag of the set; false when the set has no record of
    // FLAG_VERSION.
    bool LoadShortWizardFlag();
    // Writes the flag into the set's record; whether it was written.
    [[nodiscard]] bool StoreShortWizardFlag();

    // The set chosen by name: the model works on it from now on (see
    // ConfigSetProxyByName). False, and the model as it was, when no user
    // set has that name or it cannot be read.
    [[nodiscard]] bool SetSelectedInfoConfig(const StringC& name);
    // The name last chosen; empty before a choice.
    const StringC& GetSelectedInfoConfig() const { return m_selected; }
    // Makes the chosen set the active user set; false without a choice or
    // when the configurator refuses.
    [[nodiscard]] bool SetSelectedInfoConfigActive() const;

    // The flag as a page edits it: loading always succeeds (no record, or
    // one refused, reads as the full wizard); storing writes the record.
    [[nodiscard]] bool LoadConfigData() override;
    [[nodiscard]] bool StoreConfigData() override { return StoreShortWizardFlag(); }

private:
    std::uint8_t m_shortWizard = 0;
    StringC m_selected;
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
