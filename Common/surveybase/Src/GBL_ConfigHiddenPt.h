#pragma once
// The configuration pages of the hidden-point settings (GBL_HPntConfigModel.h):
// the main page (method, standard deviations, heights, device and port) and,
// behind F2 while a device is used, the device-offset page (instrument and
// target heights, distance and angle offsets).
//
// The main page is a controller base that other configuration screens add
// as a tab page, and the stand-alone controller 403 with CONT (F1). Either
// stores the model when it is closed with EC_KEY_CONT, once per activation:
// the page's values go into the model when they validate, and a modified
// model is written into its configuration set.
#include "GBL_HPntConfigModel.h"
#include "appframe/ABL_ConfigController.h"
#include "appframe/ABL_EditPortDeviceCtrl.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "obs/OBS_Subject.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_EditCtrl.h"

namespace GBL {

class ConfigHiddenPtDialogC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineIdT : long { LINE_METHOD = 1, LINE_POS_STD_DEV, LINE_COMPUTE_HEIGHTS, LINE_HGT_STD_DEV, LINE_USE_DEVICE };
    // The ids of the two yes/no lists.
    static constexpr long ID_YES = 0;
    static constexpr long ID_NO = 1;
    static constexpr unsigned short TOK_CAPTION = 7546;

    ConfigHiddenPtDialogC();
    ~ConfigHiddenPtDialogC() override;

    // Takes hidden-point configuration models only (and null).
    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    HiddenPtConfigModelC* GetConfigModel() const { return static_cast<HiddenPtConfigModelC*>(GetModel()); }

    // The use-device subject's event: the list's new choice, its id as parameter.
    static constexpr unsigned short EV_USE_DEVICE_CHOSEN = GUI::ComboBoxCtrlC::EV_SELECTED;

    // Announces the use-device list's new id (EV_USE_DEVICE_CHOSEN, the id).
    OBS::SubjectC* GetUseDeviceSubject() { return &m_useDeviceSubject; }
    bool IsDeviceUsed() const;

    // The measurement screen's title: `title`, with the caption of the
    // hidden-point application.
    void SetTitleAndCaption(unsigned short title);

    void OnDialogActivated() override;
    void RefreshControls() override;
    // The lines' own checks, then: valid without a device; with one, the
    // port control decides.
    GUI::InputValidationC::ResultT ValidateInput(GUI::BaseCtrlC*& failed) override;
    // The values into the model, which is marked modified; false without a model.
    bool Store();

private:
    void OnComputeHeightsChanged(unsigned short event, unsigned long param);
    void OnUseDeviceChanged(unsigned short event, unsigned long param);

    GUI::ComboLineCtrlC* m_method;
    GUI::ComboLineCtrlC* m_posStdDev;
    GUI::ComboLineCtrlC* m_computeHeights;
    GUI::ComboLineCtrlC* m_hgtStdDev;
    GUI::ComboLineCtrlC* m_useDevice;
    ABL::EditPortDeviceCtrlC m_port;
    OBS::SubjectC m_useDeviceSubject;
    OBS::ObserverC m_computeHeightsObserver;
    OBS::ObserverC m_useDeviceObserver;
};

class ConfigHiddenPtBaseCtrlC : public OBS::CommandC, public ABL::ConfigControllerC {
public:
    static constexpr long DLG_CONFIG = 2;
    static constexpr long CTRL_DEVICE_OFFSET = 0;

    // Null: a model of its own. A model that was never stored is loaded.
    explicit ConfigHiddenPtBaseCtrlC(HiddenPtConfigModelC* model = nullptr);
    ~ConfigHiddenPtBaseCtrlC() override;

    HiddenPtConfigModelC* GetConfigModel() const override { return static_cast<HiddenPtConfigModelC*>(GetModel()); }
    ConfigHiddenPtDialogC* GetConfigDialog() const { return m_dialog; }

    bool CanRun(unsigned long flags) const override;
    void SetTitleAndCaption(unsigned short title) { m_dialog->SetTitleAndCaption(title); }
    void SetConfigSetName(const StringC& name);

    void OnControllerActivated() override;
    void OnControllerClosed(long code) override;
    void OnActiveControllerClosed(long id, long code) override;
    void OnF2Pressed() override;

protected:
    // Loaded at construction when it needed it, not again by the framework.
    void OnFirstShow() override { GUI::ControllerC::OnFirstShow(); }

private:
    void OnUseDeviceChanged(unsigned short event, unsigned long param);
    void ShowOffsetKey(bool deviceUsed);

    ConfigHiddenPtDialogC* m_dialog;
    bool m_bStored = false;
    OBS::ObserverC m_useDeviceObserver;
};

// Controller 403: the main page alone, with CONT.
class ConfigHiddenPtCtrlC : public ConfigHiddenPtBaseCtrlC {
public:
    ConfigHiddenPtCtrlC();

    bool CanRun(unsigned long) const override { return false; }
    void OnF1Pressed() override;
};

class DeviceOffsetDlgC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineIdT : long {
        LINE_HEIGHT_OFFSET_KIND = 1,
        LINE_INSTRUMENT_HEIGHT,
        LINE_TARGET_HEIGHT,
        LINE_DISTANCE_OFFSET,
        LINE_ANGLE_OFFSET_KIND,
        LINE_ANGLE_OFFSET
    };

    // The angle lines exist only for a device that measures no angle of
    // its own (device kinds other than 1 and 2).
    explicit DeviceOffsetDlgC(HiddenPtConfigModelC* model);
    ~DeviceOffsetDlgC() override;

    HiddenPtConfigModelC* GetConfigModel() const { return static_cast<HiddenPtConfigModelC*>(GetModel()); }
    bool HasAngleLines() const { return m_angleKind != nullptr; }

    void RefreshControls() override;
    void Store();

private:
    void OnListChanged(unsigned short event, unsigned long param);
    void ApplyStates();

    GUI::ComboLineCtrlC* m_heightKind;
    GUI::ComboLineCtrlC* m_instrumentHeight;
    GUI::ComboLineCtrlC* m_targetHeight;
    GUI::ComboLineCtrlC* m_distanceOffset;
    GUI::ComboLineCtrlC* m_angleKind = nullptr;
    GUI::ComboLineCtrlC* m_angleOffset = nullptr;
    OBS::ObserverC m_heightKindObserver;
    OBS::ObserverC m_angleKindObserver;
};

class DeviceOffsetCtrlC : public GUI::ControllerC {
public:
    static constexpr long DLG_OFFSET = 0;

    explicit DeviceOffsetCtrlC(HiddenPtConfigModelC* model);

    DeviceOffsetDlgC* GetOffsetDialog() const { return m_dialog; }
    void OnF1Pressed() override;

private:
    DeviceOffsetDlgC* m_dialog;
};

} // namespace GBL
