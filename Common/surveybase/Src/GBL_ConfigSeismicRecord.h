#pragma once
// Whether points are stored with a seismic record line: one switch per
// configuration set, kept in the set's application archive (0, 167) as
// version 1 and one bool. Switching it on prepares the fourth expression
// slot of the ASCII-input item (named, inactive, no expression) for the
// line; switching off a set that had it on clears that slot's name.
//
// The page (controller 419, command 232) shows the switch on one line; CONT
// stores a changed switch and closes, SHIFT F6 leaves without storing.
#include "appframe/ABL_ConfigModel.h"
#include "appframe/ABL_ConfigPageController.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"

namespace GBL {

class ConfigSeismicRecordModelC : public ABL::ConfigModelC {
public:
    static constexpr unsigned long ARCHIVE_APPLICATION = 0;
    static constexpr unsigned long ARCHIVE_ID = 167;
    static constexpr unsigned long ARCHIVE_VERSION = 1;
    static constexpr unsigned SEISMIC_SLOT = 4;
    static constexpr unsigned short SLOT_NAME_TOK = 4499;

    bool IsSeismicRecordingEnabled() const { return m_enabled; }
    void SetSeismicRecordingEnabled(bool enabled) { m_enabled = enabled; }

    // The switch of the set; off and false when its archive does not load.
    [[nodiscard]] bool LoadConfigData() override;
    // The slot as above (failures logged), then the archive; whether the
    // archive was stored.
    [[nodiscard]] bool StoreConfigData() override;

private:
    bool m_enabled = false;
};

class ConfigSeismicRecordDlgC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    static constexpr long LINE_SWITCH = 11;

    explicit ConfigSeismicRecordDlgC(ConfigSeismicRecordModelC* model);

    void RefreshControls() override;
    // The switch as chosen into the model, which is marked modified.
    void UpdateData() override;

private:
    ConfigSeismicRecordModelC* Model() const { return static_cast<ConfigSeismicRecordModelC*>(GetModel()); }

    GUI::ComboLineCtrlC* m_poSeismicRecordCtrl;
};

class ConfigSeismicRecordControllerC : public ABL::ConfigPageScreenC<ConfigSeismicRecordModelC, ConfigSeismicRecordDlgC> {
public:
    ConfigSeismicRecordControllerC();
};

} // namespace GBL
