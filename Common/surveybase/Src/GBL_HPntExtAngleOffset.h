#pragma once
// The angle offset of an external device: the fixed angle added to the
// azimuths the device sends, either typed or taken from the device
// deviation page (F5). F1 keeps kind and angle as the configured ones and
// as the model's angle offset, and closes with 1; a configuration that is
// not written keeps the page open and says so on the message line. While a
// device is used and an angle offset is chosen, the azimuth of a device
// reading becomes the angle (GBL_HPntDeviceData.h).
#include "GBL_HPntDeviceData.h"
#include "GBL_HiddenPtModel.h"

#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Dialog.h"

namespace GBL {

class HPntExtAngleOffsetDlgC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineT : long { LINE_KIND = 1, LINE_ANGLE = 2 };
    static constexpr unsigned short TOK_TITLE = 5081;
    static constexpr unsigned short TOK_HELP = 5080;
    static constexpr short COLON_POS = 99;

    explicit HPntExtAngleOffsetDlgC(HiddenPtModelC* model);
    ~HPntExtAngleOffsetDlgC() override;

    GUI::ComboLineCtrlC* GetKindLine() const { return m_kind; }
    GUI::ComboLineCtrlC* GetAngleLine() const { return m_angle; }
    // The configured kind, and the model's angle offset unless the kind is
    // 0 (then 0, not editable). Done once when the page opens, so that
    // coming back from the deviation page keeps what was chosen here.
    void Fill();
    // The model's angle offset into the angle line.
    void ShowModelAngle();
    // Kind and angle into the configuration, which is stored, and the
    // angle into the model; false when the configuration is not written
    // (configuration and model then keep what they held).
    [[nodiscard]] bool Store();
    void OnDialogActivated() override;

private:
    void OnKindChanged(unsigned short event, unsigned long param);
    void followKind();
    void TakeReading(const QDV::QDV_DATA& reading);

    GUI::ComboLineCtrlC* m_kind;
    GUI::ComboLineCtrlC* m_angle;
    OBS::ObserverC m_kindObserver;
    HPntDeviceDataC m_device;
};

class HPntExtAngleOffsetCtrlC : public OBS::CommandC, public GUI::ControllerC {
public:
    static constexpr long DLG_ANGLE_OFFSET = 0;
    static constexpr long CTRL_DEVIATION = 1;
    static constexpr unsigned short TOK_STORE = 6225;
    static constexpr unsigned short TOK_DEVIATION = 7773;

    explicit HPntExtAngleOffsetCtrlC(HiddenPtModelC* model);

    HPntExtAngleOffsetDlgC* GetAngleOffsetDialog() const { return m_dialog; }

    void OnInitController() override;
    void OnF1Pressed() override;
    void OnF5Pressed() override;
    void OnActiveControllerClosed(long id, long code) override;

private:
    HPntExtAngleOffsetDlgC* m_dialog;
};

} // namespace GBL
