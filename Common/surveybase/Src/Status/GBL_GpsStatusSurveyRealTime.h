#pragma once
// The real-time status screen: what flows over the correction link while
// the receiver runs as a real-time rover or reference. A tabbed screen with
// a general page (data format, satellites of the last correction epoch, age
// of the last message, link quality and network kind), a page of the device
// on the real-time port when there is one, and a page of the reference
// station; F4 opens the per-satellite content of the last correction epoch
// as a screen of its own, and a reference with two outputs switches between
// them with F5. Everything is read from the firmware's status controller
// once a second; nothing can be edited.
#include "appframe/ABL_DefaultExecuteTester.h"
#include "appframe/ABL_EditCoordinateCtrl.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_TabbedDialog.h"
#include "uikit/GUI_Timer.h"

#include <cstdint>
#include <memory>

namespace GBL {

class ConfigRealTimeModeModelC;

class StatusRealTimeCtrlC : public OBS::CommandC, public GUI::TabbedControllerC {
public:
    StatusRealTimeCtrlC();
    ~StatusRealTimeCtrlC() override;
    StatusRealTimeCtrlC(const StatusRealTimeCtrlC&) = delete;
    StatusRealTimeCtrlC& operator=(const StatusRealTimeCtrlC&) = delete;

    // Asks for the second reference output; only before the screen opens.
    void ShowRef2();

    void OnControllerActivated() override;
    void OnActiveControllerClosed(long id, long code) override;
    void OnTabChange(unsigned char newIndex, unsigned char oldIndex) override;
    void OnF1Pressed() override;
    void OnF4Pressed() override;
    void OnF5Pressed() override;
    // The configuration item `configId` changed (event id unused).
    void OnConfigChanged(unsigned short event, unsigned long configId);

    // The model of the screen; null before it opened.
    ConfigRealTimeModeModelC* GetRealTimeModel() const { return m_model.get(); }

private:
    class TabsC;

    void SetReferenceTitle(bool second);
    // The pages behind the general page: the device page when there is one,
    // then the reference page with `referenceTab`.
    void AddDeviceAndReferencePages(unsigned short referenceTab);
    void UpdateGeneralPage();

    std::unique_ptr<ConfigRealTimeModeModelC> m_model;
    OBS::ObserverC m_configObserver;
    uint8_t m_showRef2 = 0;
    TabsC* m_tabs = nullptr;
};

// A page that reads the status once a second from when it is first shown.
class StatusRTPageC : public OBS::CommandC, public GUI::StandardDialogC {
public:
    ~StatusRTPageC() override;
    StatusRTPageC(const StatusRTPageC&) = delete;
    StatusRTPageC& operator=(const StatusRTPageC&) = delete;

    void OnDialogActivated() override;
    virtual void BuildDialog() = 0;
    virtual void UpdateControls() = 0;
    void OnTimerChange(unsigned short event, unsigned long param);

protected:
    explicit StatusRTPageC(ConfigRealTimeModeModelC* model);

    ConfigRealTimeModeModelC* m_model;
    bool m_built = false;

private:
    GUI::TimerC m_timer;
    OBS::ObserverC m_timerObserver;
};

class StatusRTGeneralDlgC : public StatusRTPageC {
public:
    explicit StatusRTGeneralDlgC(ConfigRealTimeModeModelC* model);

    void BuildDialog() override;
    void UpdateControls() override;
    // The statistics lines only.
    void RefreshControls() override;

private:
    GUI::ComboLineCtrlC* m_format = nullptr;
    GUI::ComboLineCtrlC* m_satellites = nullptr;
    GUI::ComboLineCtrlC* m_age = nullptr;
    GUI::ComboLineCtrlC* m_quality = nullptr;
    GUI::ComboLineCtrlC* m_network = nullptr;
};

class StatusRTReferenceDlgC : public StatusRTPageC {
public:
    explicit StatusRTReferenceDlgC(ConfigRealTimeModeModelC* model);

    void BuildDialog() override;
    void UpdateControls() override;

    // The name shown for a reference receiver type code.
    static StringC ReceiverTypeName(unsigned code);

private:
    void EmptyAll();

    GUI::ComboLineCtrlC* m_name = nullptr;
    GUI::ComboLineCtrlC* m_stationId = nullptr;
    GUI::ComboLineCtrlC* m_antennaHeight = nullptr;
    GUI::ComboLineCtrlC* m_centre = nullptr;
    GUI::ComboLineCtrlC* m_text = nullptr;
    GUI::ComboLineCtrlC* m_receiver = nullptr;
    ABL::EditCoordinateCtrlC m_coordinates;
    uint8_t m_firstShown = 0;
};

class StatusRTDataDlgC : public StatusRTPageC {
public:
    explicit StatusRTDataDlgC(ConfigRealTimeModeModelC* model);

    void BuildDialog() override;
    void UpdateControls() override;
    // The page shows what UpdateControls read; a repaint reads nothing.
    void RefreshControls() override {}
    void OnF2Pressed() override;
    void OnF3Pressed() override;

    // The satellite shown, 1-based.
    uint32_t GetSatelliteIndex() const { return m_index; }

private:
    void EmptyAll();
    void SetStepKeys(unsigned count);

    GUI::ComboLineCtrlC* m_satellite = nullptr;
    GUI::ComboLineCtrlC* m_epoch = nullptr;
    GUI::ComboLineCtrlC* m_values[4] = {};
    uint32_t m_index = 1;
};

// A page of the screen shown as a screen of its own under dialog id
// `dialogId`, over the model it is given; F1 closes it.
class StatusRTPageCtrlC : public GUI::ControllerC {
public:
    void OnInitController() override;
    void OnF1Pressed() override;

protected:
    StatusRTPageCtrlC(ConfigRealTimeModeModelC* model, long dialogId);
    virtual StatusRTPageC* CreatePage(ConfigRealTimeModeModelC* model) const = 0;

private:
    ConfigRealTimeModeModelC* m_model;
    long m_dialogId;
};

// The data page, as F4 opens it.
class StatusRTDataCtrlC : public StatusRTPageCtrlC {
public:
    explicit StatusRTDataCtrlC(ConfigRealTimeModeModelC* model);

protected:
    StatusRTPageC* CreatePage(ConfigRealTimeModeModelC* model) const override;
};

// The general and reference pages alone.
class StatusRTGeneralCtrlC : public StatusRTPageCtrlC {
public:
    explicit StatusRTGeneralCtrlC(ConfigRealTimeModeModelC* model);

protected:
    StatusRTPageC* CreatePage(ConfigRealTimeModeModelC* model) const override;
};

class StatusRTReferenceCtrlC : public StatusRTPageCtrlC {
public:
    explicit StatusRTReferenceCtrlC(ConfigRealTimeModeModelC* model);

protected:
    StatusRTPageC* CreatePage(ConfigRealTimeModeModelC* model) const override;
};

// Command 412 runs only while the current set has real time configured;
// refused, its box says that no real-time mode is set.
class StatusRealExecuteTesterC : public ABL::DefaultExecuteTesterC {
public:
    static constexpr unsigned short TOK_NO_REAL_TIME_MODE = 9950;

    bool CanExecute() override;
};

} // namespace GBL
