#pragma once
// The NTRIP tab of the additional real-time options: a rover's client
// settings (user name over two lines, password, mountpoint, and F5 for the
// caster's source table to pick the mountpoint from) or a reference's
// server settings (password and mountpoint). The page edits the options
// model it shares with the General tab and, on CONT, copies the texts into
// the real-time mode model, which the real-time mode page stores.
//
// The password is a secret: its line shows stars only, and neither this
// page nor anything it calls writes it (or the user name) into a log.
#include "GBL_ConfigAddOptionsModel.h"
#include "GBL_ConfigRealTimeModeModel.h"
#include "appframe/ABL_ConfigController.h"
#include "obs/OBS_Subject.h"
#include "uikit/GUI_Dialog.h"

namespace GUI {
class ComboLineCtrlC;
}

namespace GBL {

class ConfigMountpntModelC;

class ConfigNTripDlgC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum ModeT { NM_Client = 0, NM_Server = 1 };
    // Characters of one line; the user name runs over two.
    static constexpr long ucNTRIP_CHARS_COUNT_MAX = 18;
    enum LineIdT : long { LID_UserId = 1, LID_UserIdCont = 2, LID_Password = 3, LID_Mountpnt = 4 };

    ConfigNTripDlgC(ConfigAddOptionsModelC* model, ModeT mode);

    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    ConfigAddOptionsModelC* GetOptionsModel() const { return static_cast<ConfigAddOptionsModelC*>(GetModel()); }

    // Read-write lines when `enable`, disabled ones otherwise.
    void EnableNtripCtrls(bool enable);
    void RefreshControls() override;
    // The lines into the model, which is marked modified.
    void UpdateData() override;
    // The line that leaves the settings incomplete, or null.
    GUI::ComboLineCtrlC* GetFirstEmptyCtrl() const;
    StringC GetMountpntText() const;
    void SetMountpntText(const StringC& text);

    ModeT GetMode() const { return m_mode; }

private:
    ModeT m_mode;
    GUI::ComboLineCtrlC* m_pUserIdCtrl = nullptr;
    GUI::ComboLineCtrlC* m_pUserIdContCtrl = nullptr;
    GUI::ComboLineCtrlC* m_pPasswordCtrl = nullptr;
    GUI::ComboLineCtrlC* m_pMountpntCtrl = nullptr;
};

class ConfigNtripControllerC : public ABL::ConfigControllerC {
public:
    static constexpr long AROD_Ntrip = 2;
    static constexpr long MC_NtripSrcTable = 0;
    // What the page's source-table key tells its subject.
    static constexpr unsigned short NE_SourceTableRequested = 0;

    ConfigNtripControllerC(ConfigAddOptionsModelC* model, ConfigNTripDlgC::ModeT mode);

    void OnInitController() override;
    // The real-time mode model, before the page is shown.
    void SetRtmModel(ConfigRealTimeModeModelC* model);
    ConfigRealTimeModeModelC* GetRtmModel() const { return m_oRtmModelHandler.GetRtmModel(); }
    ConfigAddOptionsModelC* GetOptionsModel() const { return static_cast<ConfigAddOptionsModelC*>(GetModel()); }
    ConfigNTripDlgC* GetNtripDialog() const { return static_cast<ConfigNTripDlgC*>(GetDialog(AROD_Ntrip)); }
    ConfigMountpntModelC* GetMountpntModel() const;

    // F5 (client only) enabled when the page is not locked and NTRIP is
    // used.
    void UpdateSourceTableKey(bool useNtrip);
    // Asks the caster for its source table through the correction input,
    // set up as the real-time mode model holds it, and shows the table to
    // pick a mountpoint from; message 978 when none comes.
    void RequestSourceTable();
    OBS::SubjectC* GetSourceTableSubject() { return &m_sourceTableSubject; }

    // Shows the options model's texts, except when back from the source
    // table, whose pick the mountpoint line shows until CONT.
    void OnControllerActivated() override;
    void OnActiveControllerClosed(long id, long code) override;
    // The page into the options model and the texts into the real-time mode
    // model (the additional-options screen's CONT).
    void OnF1Pressed() override;
    void OnF5Pressed() override;

private:
    ConfigNTripDlgC::ModeT m_mode;
    GUI::ModelHandlerC m_oConfigMountpntModelHandler;
    RtmModelHandlerC m_oRtmModelHandler;
    OBS::SubjectC m_sourceTableSubject;
    bool m_sourceTableShown = false;
};

} // namespace GBL
