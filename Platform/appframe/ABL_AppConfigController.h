#pragma once
// The settings screen of an application: a tabbed controller that loads and
// stores the application's settings record in a configuration set. The
// application fills its part of the record through two callbacks, the
// framework adds the part every application has.
//
// Record: the configuration set's archive of (application number, key) of
// the model, with the model's version number; in it the application's part
// (ReadModel writes it, UpdateModel reads it), then the common tail: the
// log-file switch (bool), the log-file name and the format-file name (wide
// strings of at most MAX_NAME characters).
//
// Decisions of this stand-in:
// - The first argument of the callbacks is the part of the settings the
//   instrument has: CONFIG_PART, 1, on this GNSS system (0 stands for the
//   other sensor platform, which carries the common part only).
// - LoadConfigData reads the record of the model's set (its proxy; empty:
//   the active set). When there is one of
//   the model's version, UpdateModel reads the application's part and the
//   framework the tail, and the answer is true; otherwise (no record, an
//   unreadable one, another version) UpdateModel(part, null) puts the
//   defaults in place, the tail keeps what the model holds, and the answer
//   is false. Either way the model counts as loaded afterwards.
// - StoreConfigData writes the whole record anew: version, ReadModel, tail;
//   the answer is the store's. The archive of the configuration set keeps
//   its promise (an interrupted store leaves the old record or the new).
// - SetConfigSetName gives the model the name its pages show for the set.
// - Without a model (SetModel takes only settings models) there is nothing
//   to load or store: false.
// - The application number given to the constructor is the settings' text
//   application and the model's application number while the model has
//   none.
// - Keys of the framework: F1 CONT takes the entry being typed and the
//   values of the shown dialog's pages (UpdateData), stores the record and
//   closes with EC_KEY_CONT; a refused entry keeps the screen open, a failed
//   store too with MSG_NOT_STORED on the message line. F5 DEFLT puts the
//   defaults in place (the application's part through UpdateModel(part,
//   null), no log file) and shows them; nothing is stored until CONT. An
//   application may hide F5 (HideFunctionKey). F3 (the display mask
//   editor) and SHIFT F5 are not offered: their screens are not built.
#include "appframe/ABL_AppConfigModel.h"
#include "appframe/ABL_ConfigControllerI.h"
#include "obs/OBS_Command.h"
#include "uikit/GUI_TabbedDialog.h"

namespace CPI {
class ArchiveC;
}

namespace ABL {

class AppConfigControllerC : public OBS::CommandC, public GUI::TabbedControllerC, public ConfigControllerI {
public:
    static constexpr unsigned long CONFIG_PART = 1;
    static constexpr std::size_t MAX_NAME = 255;

    explicit AppConfigControllerC(unsigned long applNo = 0);

    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    AppConfigModelC* GetAppConfigModel() const { return static_cast<AppConfigModelC*>(GetModel()); }

    virtual void SetConfigSetName(const StringC& name);
    virtual bool IsDtmJobUsed() const { return false; }
    [[nodiscard]] bool LoadConfigData() override;
    [[nodiscard]] bool StoreConfigData() override;

    void OnF1Pressed() override;
    void OnF5Pressed() override;

protected:
    // The application's part of the record: archive to model (null: put
    // the defaults in place), and model to archive.
    virtual void UpdateModel(unsigned long part, CPI::ArchiveC* archive);
    virtual void ReadModel(unsigned long part, CPI::ArchiveC* archive);

    GUI::ModelC* GetConfigModel() const override { return GetModel(); }

private:
    unsigned long m_applNo;
};

} // namespace ABL
