#pragma once
// The GSM device page: one GSM/GPRS phone or modem of the device list - its
// type as the phone reports it, the station to dial, automatic connection,
// data rate and connection element or, while the phone carries an internet
// connection of the port, its access point name - with the PIN/PUK entry
// (F3), a free command to the phone (SHIFT F4), the nearest reference
// station (F2) and the Bluetooth bridge lines. The caller builds the
// controller with the phone (device proxy class 12), gives the model its
// set and opens it; the TDMA page derives from these classes.
//
// The page reads and writes the access point name exactly when it shows
// the internet layout, so what it stores is what the user saw. PIN and PUK
// are read back from the phone and shown (starred) in the codes dialog;
// they, and every proxy result traced here, never carry a code into a log.
// A refused entry, or a phone that does not take the settings, is named on
// the message line and the page stays open with what was entered.
#include "Bss/Bss_Uti/BSS_UTI_SmartPtr.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "appframe/ABL_ConfigController.h"
#include "appframe/ABL_ConfigModel.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_Model.h"

#include <memory>

namespace GBL {

class BluetoothCtrlC;
class StnToDialCtrlC;

class ConfInterfDeviceGsmModelC : public ABL::ConfigModelC {
public:
    using PhoneTypeT = CCF::ITF::PhoneProxyC::PhoneTypeT;
    using PhoneConnElemT = CCF::ITF::PhoneProxyC::PhoneConnElemT;
    static constexpr std::size_t CODE_SIZE = CCF::ITF::PhoneDataC::SIM_CODE_SIZE;
    static constexpr unsigned short MODEM_DEVICE_TYPE = 1007;

    explicit ConfInterfDeviceGsmModelC(CCF::ITF::PhoneProxyC* phone);
    ~ConfInterfDeviceGsmModelC() override;

    // Reads the phone into the model; the access point name when the page
    // shows the internet layout, the station and connection settings
    // otherwise, and the codes.
    virtual void GetVisitPhone(CCF::ITF::PhoneProxyC* phone);
    // Writes the modified settings into the phone and activates them; false
    // when the phone refused one.
    [[nodiscard]] virtual bool SetVisitPhone(CCF::ITF::PhoneProxyC* phone);
    virtual void SetDeviceProxy(CCF::ITF::PhoneProxyC* phone) { m_phone = phone; }
    virtual CCF::ITF::PhoneProxyC* GetDeviceProxy() const { return m_phone.get(); }

    bool IsReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    const StringC& GetGsmType() const { return m_gsmType; }
    StringC GetStationName() const { return m_stationName; }
    void SetStationName(const StringC& name) { m_stationName = name; }
    bool GetStationNameModified() const { return m_stationNameModified; }
    void SetStationNameModified(bool modified) { m_stationNameModified = modified; }
    StringC GetTelephoneNo() const { return m_telephoneNo; }
    void SetTelephoneNo(const StringC& number) { m_telephoneNo = number; }
    bool GetTelehoneNoModified() const { return m_telephoneNoModified; }
    void SetTelehoneNoModified(bool modified) { m_telephoneNoModified = modified; }
    PhoneConnElemT GetConnection() const { return m_connection; }
    void SetConnection(PhoneConnElemT connection) { m_connection = connection; }
    bool GetConnectionModified() const { return m_connectionModified; }
    void SetConnectionModified(bool modified) { m_connectionModified = modified; }
    unsigned long GetNetDataRate() const { return m_dataRate; }
    void SetNetDataRate(unsigned long rate) { m_dataRate = rate; }
    bool GetNetDataRateModified() const { return m_dataRateModified; }
    void SetNetDataRateModified(bool modified) { m_dataRateModified = modified; }
    StringC GetPinCode() const;
    void SetPinCode(const StringC& pin);
    bool IsPinModified() const { return m_pinModified; }
    void SetPinModified(bool modified) { m_pinModified = modified; }
    StringC GetPukCode() const;
    void SetPukCode(const StringC& puk);
    bool IsPukModified() const { return m_pukModified; }
    void SetPukModified(bool modified) { m_pukModified = modified; }
    bool GetAutoConnect() const { return m_autoConnect; }
    void SetAutoConnect(bool on) { m_autoConnect = on; }
    bool GetAutoConnectModified() const { return m_autoConnectModified; }
    void SetAutoConnectModified(bool modified) { m_autoConnectModified = modified; }
    bool GetBluetooth() const { return m_bluetooth; }
    void SetBluetooth(bool on) { m_bluetooth = on; }
    bool GetBluetoothModified() const { return m_bluetoothModified; }
    void SetBluetoothModified(bool modified) { m_bluetoothModified = modified; }
    StringC GetAPN() const { return m_apn; }
    void SetAPN(const StringC& apn);
    bool IsModem();
    // The phone is in GPRS mode and its port carries an active internet
    // connection.
    bool IsInternetGprsMode();

protected:
    // Traces a proxy call's result (never a value it carried).
    static void TraceResult(const char* call, long result);

private:
    bool m_readOnly = false;
    StringC m_gsmType;
    StringC m_apn;
    bool m_stationNameModified = false;
    StringC m_stationName;
    bool m_telephoneNoModified = false;
    StringC m_telephoneNo;
    bool m_connectionModified = false;
    PhoneTypeT m_phoneType = 0;
    bool m_dataRateModified = false;
    unsigned long m_dataRate = 0;
    bool m_pinModified = false;
    bool m_pukModified = false;
    char m_pin[CODE_SIZE] = {};
    char m_puk[CODE_SIZE] = {};
    PhoneConnElemT m_connection = 0;
    BSS::UTI::SmartPtrC<CCF::ITF::PhoneProxyC> m_phone;
    bool m_autoConnect = false;
    bool m_autoConnectModified = false;
    bool m_bluetooth = false;
    bool m_bluetoothModified = false;
};

class ConfInterfDeviceGsmDlgC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    static constexpr std::size_t ucAPN_CHARS_COUNT_MAX = 17;
    // Ids clear of those of the station-to-dial and bridge lines.
    enum LineIdT : long { LINE_TYPE = 20, LINE_AUTO_CONNECT, LINE_DATA_RATE, LINE_CONNECTION, LINE_APN, LINE_APN_CONT };

    explicit ConfInterfDeviceGsmDlgC(ConfInterfDeviceGsmModelC* model);
    ~ConfInterfDeviceGsmDlgC() override;

    // What taking the lines into the model came to.
    enum SaveResultT { SAVE_REFUSED, SAVE_UNCHANGED, SAVE_CHANGED };

    virtual void UpdateControls();
    // The lines into the model: changed when the model is modified;
    // refused, with nothing taken, when the bridge lines refuse their input
    // (they say why on the screen).
    [[nodiscard]] virtual SaveResultT SaveChangedSettings();
    bool IsInternetGprsMode();
    void SetStnToDial(const StringC& name);
    void OnDialogActivated() override;
    ConfInterfDeviceGsmModelC* GetGsmModel() const { return dynamic_cast<ConfInterfDeviceGsmModelC*>(GetModel()); }

    BluetoothCtrlC* GetBluetooth() const { return m_bluetooth.get(); }
    StnToDialCtrlC* GetStnToDial() const { return m_stnToDial.get(); }
    GUI::ComboLineCtrlC* GetLine(LineIdT id) const;

protected:
    // Builds the lines of the page (once, from the constructor).
    virtual void BuildDialog();
    // Dialog construction of a derived page that builds its own lines.
    struct NoBuildT {};
    ConfInterfDeviceGsmDlgC(ConfInterfDeviceGsmModelC* model, NoBuildT);
    // The bridge lines, when the phone may be reached over a bridge.
    void BuildBluetoothLines(bool wanted);

    GUI::ComboLineCtrlC* m_type = nullptr;
    std::unique_ptr<BluetoothCtrlC> m_bluetooth;
    std::unique_ptr<StnToDialCtrlC> m_stnToDial;
    GUI::ComboLineCtrlC* m_autoConnect = nullptr;
    GUI::ComboLineCtrlC* m_dataRate = nullptr;
    GUI::ComboLineCtrlC* m_connection = nullptr;
    GUI::ComboLineCtrlC* m_apn = nullptr;
    GUI::ComboLineCtrlC* m_apnCont = nullptr;
};

class ConfInterfDeviceGsmControllerC : public ABL::ConfigControllerC {
public:
    enum DialogIdT : long { eDeviceGSMDialog = 0, eGsmCodesDialog = 1, eSendCommandDialog = 2 };
    static constexpr unsigned long MSG_NO_POSITION = 1651;

    explicit ConfInterfDeviceGsmControllerC(CCF::ITF::PhoneProxyC* phone);

    [[nodiscard]] bool LoadConfigData() override { return true; }
    [[nodiscard]] bool StoreConfigData() override;
    ConfInterfDeviceGsmModelC* GetGsmModel() const { return static_cast<ConfInterfDeviceGsmModelC*>(GetModel()); }
    ConfInterfDeviceGsmDlgC* GetPage() const;

    void OnF1Pressed() override;
    void OnF2Pressed() override;
    void OnF3Pressed() override;
    void OnSHF4Pressed() override;
    void OnActiveDialogClosed(long dialogId, long reason) override;
    void OnActiveControllerClosed(long id, long reason) override;

protected:
    ConfInterfDeviceGsmControllerC(CCF::ITF::PhoneProxyC* phone, ConfInterfDeviceGsmModelC* model);
    void OnInitController() override;
    // The page's dialog on its model, and its id.
    virtual ConfInterfDeviceGsmDlgC* NewPage();
    virtual long PageDialogId() const { return eDeviceGSMDialog; }
    virtual void SetFunctionKeys();
    // Adds and shows a dialog over the page; its keys replace the page's.
    void OpenDialog(long id, GUI::BaseDialogC* dialog);
    // The settings could not be stored: said on the message line.
    void ShowNotStored();

    BSS::UTI::SmartPtrC<CCF::ITF::PhoneProxyC> m_phone;
};

} // namespace GBL
