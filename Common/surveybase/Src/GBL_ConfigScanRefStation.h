#pragma once
// The reference stations the receiver hears on a real-time port: one row per
// station with its id, the latency of its corrections and its data format,
// filled while the receiver's correction-format scan runs on the port. A
// phone on the port that is not connected is dialled first and the scan
// starts when it reports the connection; only a phone this screen dialled
// is hung up when it closes.
//
// Opened from the rover options page (0), CONT hands the chosen station's id
// and data format to the page's model; opened from a radio channel dialog
// (1), F2 and F3 step the radio one channel down or up and scan afresh.
#include "GBL_ConfigRealTimeModeModel.h"

#include "Ccf/CCF_PortDeviceConfig.h"
#include "Cdv/Cdv_Rel/CDV_REL_ScanController.h"
#include "appframe/ABL_ConfigController.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_TableDialog.h"

namespace GBL {

// What a page's model takes from the scan on CONT: the rover options
// page's model implements it.
class ScannedRefStationTakerI {
public:
    virtual ~ScannedRefStationTakerI() = default;
    virtual void SetRealTimeData(ConfigRealTimeModeModelC::RealTimeDataT data) = 0;
    virtual void SetRefStnId(unsigned short stationId) = 0;
};

// The cells of a scanned station's row, and the data format the station is
// chosen as (RTD_None for a kind without one).
struct ScanRowT {
    StringC stationId;
    StringC latency; // seconds, two decimals
    StringC format;
    ConfigRealTimeModeModelC::RealTimeDataT data = ConfigRealTimeModeModelC::RTD_None;
};
ScanRowT ScanRowOf(const CDV::REL::RtmeInScanInfoT& station);

class ConfigScanRefStationDlgC : public OBS::CommandC, public GUI::TableDialogC, public GUI::ModelHandlerC {
public:
    enum OpenedFromT : short { OF_RoverPage = 0, OF_RadioChannel = 1 };
    enum ColumnT : long { COL_StationId = 0, COL_Latency = 1, COL_DataFormat = 2 };
    using DeviceT = CCF::PortDeviceConfigC::DeviceProxyPtrT;
    using RealTimeDataT = ConfigRealTimeModeModelC::RealTimeDataT;
    static constexpr unsigned char MAX_ROWS = 10;

    ConfigScanRefStationDlgC(short openedFrom, const DeviceT& device);
    ~ConfigScanRefStationDlgC() override;

    void SetDevice(const DeviceT& device) { m_device = device; }
    void SetPort(unsigned char port) { m_port = port; }

    void OnInitDialog() override;
    void OnDialogActivated() override;
    void OnDialogClosed(long code) override;
    // Stops the scan and hangs up a call this screen placed: when the
    // dialog closes, and when its controller closes over it.
    void EndScan();
    // CONT: the selected station into the rover page's model.
    void UpdateData() override;
    void OnF2Pressed() override { SwitchChannel(-1); }
    void OnF3Pressed() override { SwitchChannel(+1); }

    // The station id and data format shown in a row (below MAX_ROWS).
    unsigned short GetStationId(unsigned char row) const { return m_slots[row].stationId; }
    RealTimeDataT GetDataFormat(unsigned char row) const { return m_slots[row].format; }

protected:
    void OnRefStationScanned(unsigned short index, unsigned long param);
    void OnPhoneStateChanged(unsigned short event, unsigned long param);

private:
    struct SlotT {
        unsigned short stationId = 0;
        RealTimeDataT format = ConfigRealTimeModeModelC::RTD_None;
    };
    bool IsPhone() const;
    bool IsConnectedPhone() const;
    void StartScan();
    void StopScan();
    void EmptyList();
    // The radio's channel keys after a successful switch to `channel`.
    void SwitchChannel(int step);

    GUI::ListMultiColCtrlC* m_poTableCtrl = nullptr;
    OBS::ObserverC m_scanObserver;
    OBS::ObserverC m_phoneObserver;
    short m_openedFrom;
    DeviceT m_device;
    unsigned char m_port = 0;
    // Set while a phone this screen dialled is up.
    bool m_dialledPhone = false;
    SlotT m_slots[MAX_ROWS];
};

class ConfigScanRefStationControllerC : public ABL::ConfigControllerC {
public:
    static constexpr long SRSD_ScanRefStation = 0;

    ConfigScanRefStationControllerC(short openedFrom, const ConfigScanRefStationDlgC::DeviceT& device);

    // The dialog takes the model first; the controller only one the dialog
    // took.
    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    void SetDevice(const ConfigScanRefStationDlgC::DeviceT& device);
    void SetPort(unsigned char port);
    void OnF1Pressed() override;
    void OnControllerClosed(long code) override;

    ConfigScanRefStationDlgC* GetScanDialog() const;
};

} // namespace GBL
