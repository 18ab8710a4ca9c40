#pragma once
// The real-time mode page (controller 415, command 228): whether the
// receiver works as a rover, as a reference (outputs 1 and 2) or without
// real time, the correction format, the port and device of the link and,
// for a rover, the reference receiver and its antenna. Its sub-pages are
// reached by keys and write their choices into the page's model, which the
// page stores on CONT:
//   0 rover options (F2, rover)          1 reference options (F2, reference)
//   2 data rates (F3, reference)         3 RTK prediction (SHIFT F3, rover)
//   4 height filter (SHIFT F4, rover)    5 SBAS (SHIFT F5)
// SHIFT F2 stores the edited reference output and switches to the other.
//
// CONT checks before it stores: both outputs on one port (1901), the port
// and device taken into use, the reference's rates against its port. A
// check that fails, a port that is not taken into use and items that are
// inconsistent or refused are said and keep the page open; the
// occupation's automatic stop is cleared only once a changed mode is
// stored.
#include "GBL_ConfigRealTimeModeModel.h"
#include "Qcf/QCF_OccupationConfig.h"
#include "appframe/ABL_ConfigController.h"
#include "appframe/ABL_EditPortDeviceCtrl.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"

#include <memory>
#include <vector>

namespace GBL {

class AntennaComboLineC;

class ConfigRealTimeModeDlgC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    using RtmT = ConfigRealTimeModeModelC;

    static constexpr unsigned short ITF_ROVER = QCF::RtmeInConfigC::ID;
    static constexpr unsigned short ITF_REFERENCE_1 = QCF::RtmeOutConfigC::ID;
    static constexpr unsigned short ITF_REFERENCE_2 = 2186;

    ConfigRealTimeModeDlgC();
    ~ConfigRealTimeModeDlgC() override;

    // Real-time mode models only (and null).
    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    RtmT* GetRtmModel() const { return static_cast<RtmT*>(GetModel()); }

    void OnInitDialog() override;
    // The model's mode and, for its mode, data, port and sensor.
    void RefreshControls() override;
    // The shown values into the model, which is marked modified.
    void UpdateData() override;
    // Takes the port (and, in reference mode with both outputs on, the
    // other output's port) with its device into use; true without real
    // time.
    [[nodiscard]] bool ActivatePort();
    // The ports and their old users as the last ActivatePort found them,
    // for a store refused after it; the last port taken goes back first.
    void PutBackPort();

    RtmT::RealTimeModeT GetRealTimeMode() const;
    RtmT::RealTimeDataT GetRealTimeData() const;
    OBS::SubjectC* GetRealTimeModeSubject() { return m_mode->GetComboBoxCtrl()->GetSubject(); }
    OBS::SubjectC* GetRealTimeDataSubject() { return m_data->GetComboBoxCtrl()->GetSubject(); }

    // Switches the page between the reference outputs: the mode list, the
    // title and the port's link follow.
    void OnReferenceChanged(bool secondReference);
    // The SBAS entry of the rover's data list after the SBAS page changed
    // the satellite settings.
    void ManageWaasColumn(bool sbasOn, unsigned sbasSystem);

    GUI::ComboLineCtrlC* GetModeLine() const { return m_mode; }
    GUI::ComboLineCtrlC* GetDataLine() const { return m_data; }
    GUI::ComboLineCtrlC* GetSensorLine() const { return m_sensor; }
    AntennaComboLineC* GetAntennaLine() const { return m_antenna; }
    ABL::EditPortDeviceCtrlC& GetPort() { return m_port; }

private:
    // `port`'s activation, noted for PutBackPort when it took the port.
    [[nodiscard]] bool Take(ABL::EditPortDeviceCtrlC& port);
    void BuildDialog();
    // The data list of `mode` as the page offers it; the chosen format stays
    // chosen while the list holds it. Without real time, and for a
    // reference without a receiver to ask, the list stays as it is.
    void FillDataList(RtmT::RealTimeModeT mode);
    void RebuildDialog();
    // Lines the newly chosen mode shows empty get what the model holds for
    // that mode.
    void ShowModeDefaults(RtmT::RealTimeModeT mode);
    void OnRealTimeModeChanged(unsigned short event, unsigned long data);
    void OnRealTimeDataChanged(unsigned short event, unsigned long data);
    void ApplyDataStates(RtmT::RealTimeDataT data);
    void PutIn(GUI::BaseCtrlC* line);
    void TakeOut(GUI::BaseCtrlC* line);

    GUI::ComboLineCtrlC* m_mode;
    GUI::ComboLineCtrlC* m_data;
    ABL::EditPortDeviceCtrlC m_port;
    ABL::EditPortDeviceCtrlC m_dummyPort;
    // The port controls the last ActivatePort took a port with, in order.
    std::vector<ABL::EditPortDeviceCtrlC*> m_taken;
    GUI::ComboLineCtrlC* m_sensor;
    AntennaComboLineC* m_antenna;
    GUI::EmptyLineCtrlC* m_portSpacer;
    GUI::EmptyLineCtrlC* m_sensorSpacer;
    // The lines taken out of the dialog by the last rebuild: owned here.
    std::vector<std::unique_ptr<GUI::BaseCtrlC>> m_outOfDialog;
    OBS::ObserverC m_modeObserver;
    OBS::ObserverC m_dataObserver;
};

class ConfigRealTimeModeControllerC : public OBS::CommandC, public ABL::ConfigControllerC {
public:
    using RtmT = ConfigRealTimeModeModelC;

    enum SubControllerT : long {
        RTMC_AddRoverOptions = 0,
        RTMC_AddReferenceOptions,
        RTMC_DataRates,
        RTMC_RTKPrediction,
        RTMC_HeightFilter,
        RTMC_SBASTrack
    };
    static constexpr long RTMD_RealTimeMode = 0;

    ConfigRealTimeModeControllerC();
    ~ConfigRealTimeModeControllerC() override;

    RtmT* GetRtmModel() const { return static_cast<RtmT*>(GetModel()); }
    ConfigRealTimeModeDlgC* GetRtmDialog() const { return m_dialog; }

    // Opens on the second reference output.
    virtual void ShowPage2() { m_showPage2 = true; }

    [[nodiscard]] bool LoadConfigData() override;
    // The items of the model, the reference antenna in the input entry,
    // activated when both are consistent; false when they are not, when
    // the set refuses one, or without a model.
    [[nodiscard]] bool StoreConfigData() override;

    void OnControllerActivated() override;
    void OnActiveControllerClosed(long index, long result) override;
    void OnF1Pressed() override;
    void OnF2Pressed() override;
    void OnF3Pressed() override;
    void OnSHF2Pressed() override;
    void OnSHF3Pressed() override;
    void OnSHF4Pressed() override;
    void OnSHF5Pressed() override;

private:
    void SetFunctionKeys();
    // The occupation item of the model's set; false (logged) when it cannot
    // be read.
    [[nodiscard]] bool ReadOccupation(QCF::OccupationConfigC& occupation) const;
    // Clears the automatic stop of `occupation`, as read from the model's
    // set, and stores it there; false when the set refuses it.
    [[nodiscard]] bool ChangeAutoStopCriteria(QCF::OccupationConfigC& occupation);
    [[nodiscard]] bool CheckReferenceRates();
    void OnRealTimeModeChanged(unsigned short event, unsigned long data);
    void OnRealTimeDataChanged(unsigned short event, unsigned long data);
    void OpenSubPage(SubControllerT index);

    ConfigRealTimeModeDlgC* m_dialog;
    OBS::ObserverC m_modeObserver;
    OBS::ObserverC m_dataObserver;
    bool m_showPage2 = false;
    // The mode the set holds, as loaded or last stored with CONT.
    RtmT::RealTimeModeT m_storedMode = RtmT::RTM_None;
};

} // namespace GBL
