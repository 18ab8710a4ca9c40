#pragma once
// The TDMA device page: a US cellular (TDMA) phone of the device list - its
// type as the phone reports it, the station to dial, automatic connection
// and the Bluetooth bridge - with the PIN (F3), the phone's information
// (SHIFT F2, GBL_TdmaDialogs.h), its registration (SHIFT F3) and a free
// command (SHIFT F4). It takes over the GSM page's model, controller and
// dialogs (GBL_GsmDevicePage.h).
//
// The registration goes to the phone once per change: the page's CONT sends
// it again only after the user changed it again. The A-key is passed to
// the phone and never traced; once the phone took it the page forgets it.
#include "GBL_GsmDevicePage.h"

#include <string>

namespace GBL {

class ConfInterfDeviceTdmaModelC : public ConfInterfDeviceGsmModelC {
public:
    enum TdmaRegistModeT : int32_t { TRM_MODE0 = 0, TRM_MODE1 = 1 };
    // The registration fields, in the order they are sent.
    enum RegFieldT : int { RF_MIN, RF_SID, RF_AKEY, RF_AOLC, RF_BAND, RF_IPCH, RF_SOC, RF_SPCH, RF_COUNT };
    // What each registration field holds (its terminator aside).
    static std::size_t RegFieldChars(RegFieldT field) { return field == RF_AKEY ? 26 : 19; }

    explicit ConfInterfDeviceTdmaModelC(CCF::ITF::PhoneProxyC* phone);
    ~ConfInterfDeviceTdmaModelC() override;

    void GetVisitPhone(CCF::ITF::PhoneProxyC* phone) override;
    [[nodiscard]] bool SetVisitPhone(CCF::ITF::PhoneProxyC* phone) override;
    void SetDeviceProxy(CCF::ITF::PhoneProxyC* phone) override;
    CCF::ITF::PhoneProxyC* GetDeviceProxy() const override { return m_tdma.get(); }

    StringC GetTdmaType() const { return Text(m_type); }
    StringC GetTdmaManufact() const { return Text(m_manufacturer); }
    StringC GetTdmaModel() const { return Text(m_model); }
    StringC GetTdmaEsnNo() const { return Text(m_esn); }
    StringC GetTdmaKrdNo() const { return Text(m_krd); }
    StringC GetRegField(RegFieldT field) const { return Text(m_reg[field]); }
    void SetRegField(RegFieldT field, const StringC& text);
    TdmaRegistModeT GetTdmaRegistMode() const { return m_registMode; }
    void SetTdmaRegistMode(TdmaRegistModeT mode) { m_registMode = mode; }
    bool GetRegInfoModified() const { return m_regInfoModified; }
    void SetRegInfoModified(bool modified) { m_regInfoModified = modified; }

private:
    static StringC Text(const std::string& ascii);

    std::string m_manufacturer;
    std::string m_type;
    bool m_regInfoModified = false;
    std::string m_model;
    std::string m_esn;
    std::string m_krd;
    std::string m_reg[RF_COUNT];
    TdmaRegistModeT m_registMode = TRM_MODE0;
    BSS::UTI::SmartPtrC<CCF::ITF::PhoneUSProxyC> m_tdma;
};

class ConfInterfDeviceTdmaDlgC : public ConfInterfDeviceGsmDlgC {
public:
    static constexpr std::size_t TYPE_LINE_CHARS = 20;
    enum TdmaLineIdT : long { LINE_TYPE_CONT = LINE_APN_CONT + 1 };

    explicit ConfInterfDeviceTdmaDlgC(ConfInterfDeviceTdmaModelC* model);

    void UpdateControls() override;
    GUI::ComboLineCtrlC* GetTypeContLine() const { return m_typeCont; }

protected:
    void BuildDialog() override;

private:
    GUI::ComboLineCtrlC* m_typeCont = nullptr;
};

class ConfInterfDeviceTdmaControllerC : public ConfInterfDeviceGsmControllerC {
public:
    enum TdmaDialogIdT : long {
        eDeviceTdmaDialog = 3, eTdmaCodesDialog = 4, eTdmaInformationDialog = 5, eTdmaSendCommandDialog = 6,
        eTdmaRegistrationDialog = 7
    };

    explicit ConfInterfDeviceTdmaControllerC(CCF::ITF::PhoneProxyC* phone);

    ConfInterfDeviceTdmaModelC* GetTdmaModel() const { return static_cast<ConfInterfDeviceTdmaModelC*>(GetModel()); }

    void OnF3Pressed() override;
    void OnSHF2Pressed() override;
    void OnSHF3Pressed() override;
    void OnSHF4Pressed() override;
    void OnActiveDialogClosed(long dialogId, long reason) override;

protected:
    ConfInterfDeviceGsmDlgC* NewPage() override;
    long PageDialogId() const override { return eDeviceTdmaDialog; }
    void SetFunctionKeys() override;
};

} // namespace GBL
