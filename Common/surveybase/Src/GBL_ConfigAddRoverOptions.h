#pragma once
// The General tab of a rover's additional real-time options: how the rover
// accepts reference stations (one given by id, the first received, any),
// the station id, the reference network service, the user ids it sends,
// the Use-NTRIP choice and, for RTCM v2, the RTCM version and the bits per
// byte. The page edits the first entry of a copy of the set's real-time
// input item; CONT stores the copy into the set and hands the values to
// the real-time mode page's model.
//
// The page finds a station itself too: with "first received", F6 runs the
// receiver's correction-format scan on the real-time port (a telephone on
// the port is dialled first; the scan starts when it reports the
// connection) and takes the id and format of the first station heard; with
// a station given by id, F5 on a radio or telephone port opens the station
// scan screen to pick one. A call this page placed for its scan stays up
// when the page closes: it is the link the rover has just set up.
//
// A set whose input cannot be read, or that refuses the store, is said on
// CONT and keeps the screen open: nothing read from defaults is stored and
// nothing is handed over.
#include "GBL_ConfigAddOptionsModel.h"
#include "GBL_ConfigAddOptionsPage.h"
#include "GBL_ConfigRealTimeModeModel.h"
#include "GBL_ConfigScanRefStation.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxy.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "obs/OBS_Subject.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"

namespace GBL {

class ConfigAddRoverOptionsModelC : public ConfigAddOptionsModelC, public ScannedRefStationTakerI {
public:
    using Rtm = ConfigRealTimeModeModelC;
    // What the model's subject tells.
    enum NotificationT : unsigned short { NE_DataFormatChanged = 1, NE_RefStnIdChanged = 2 };

    // One default input entry until a configuration is set.
    ConfigAddRoverOptionsModelC();

    // The real-time mode page's model; a format found by an earlier scan is
    // forgotten.
    void SetRtmModel(Rtm* model);
    Rtm* GetRtmModel() const { return m_rtmModel.GetRtmModel(); }

    const QCF::RtmeInConfigC& GetConfig() const { return m_input; }
    // Takes the input item padded to one entry.
    void SetConfig(const QCF::RtmeInConfigC& input);

    // The real-time mode model's format, or the one a scan found.
    Rtm::RealTimeDataT GetRealTimeData() const;
    // The entry's format fields for `data` (a reference's CMR formats as
    // CMR/CMR+, its combined RTCM sets as their observation messages);
    // marks the format found by a scan and tells it (NE_DataFormatChanged).
    void SetRealTimeData(Rtm::RealTimeDataT data) override;
    bool IsScannedFormat() const { return m_scannedFormat; }

    unsigned char GetRefAcceptance() const { return Entry().m_ucAcceptance; }
    void SetRefAcceptance(unsigned char acceptance) { Entry().m_ucAcceptance = acceptance; }
    // 0 for a format without a station id; a write then changes and tells
    // nothing, any other tells the id (NE_RefStnIdChanged).
    unsigned short GetRefStnId() const;
    void SetRefStnId(unsigned short id) override;
    unsigned char GetRefNetwork() const { return Entry().m_ucService; }
    void SetRefNetwork(unsigned char network) { Entry().m_ucService = network; }
    bool IsUserIdSent() const { return Entry().m_bSendUserId; }
    void SetUserIdSent(bool send) { Entry().m_bSendUserId = send; }
    // User id 1 (`first`) or 2; an empty one reads as the receiver's serial
    // number, six digits (0 when it cannot be read).
    StringC GetUserId(bool first) const;
    void SetUserId(const StringC& id, bool first);
    unsigned char GetRtcmVersion() const { return Entry().m_ucRtcm2Version; }
    void SetRtcmVersion(unsigned char version) { Entry().m_ucRtcm2Version = version; }
    bool IsEightBitsPerByte() const { return Entry().m_bEightBitsPerByte; }
    // Written for the RTCM v2 formats only.
    void SetEightBitsPerByte(bool eightBits);

    int GetCasterType() const override { return Entry().m_ucCasterType; }
    void SetCasterType(int type) override;
    StringC GetNtripUserId() const override;
    void SetNtripUserId(const StringC& user) override;
    StringC GetNtripPassword() const override;
    void SetNtripPassword(const StringC& password) override;
    StringC GetNtripMountPnt() const override;
    void SetNtripMountPnt(const StringC& mountPoint) override;

    OBS::SubjectC* GetSubject() { return &m_subject; }

private:
    QCF::RtmeInConfigItemC& Entry() { return m_input.m_vecItems.front(); }
    const QCF::RtmeInConfigItemC& Entry() const { return m_input.m_vecItems.front(); }

    QCF::RtmeInConfigC m_input;
    RtmModelHandlerC m_rtmModel;
    bool m_scannedFormat = false;
    OBS::SubjectC m_subject;
};

class ConfigAddRoverOptionsDlgC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineT : long {
        VL_Acceptance = 1,
        VL_RefStnId,
        VL_RefNetwork,
        VL_SendUserId,
        VL_UserId1,
        VL_UserId2,
        VL_UseNtrip,
        VL_RtcmVersion,
        VL_BitsPerByte
    };
    static constexpr unsigned short NE_UseNtripChanged = 1;
    static constexpr long USER_ID_CHARACTERS = 16;

    explicit ConfigAddRoverOptionsDlgC(ConfigAddRoverOptionsModelC* model);
    ~ConfigAddRoverOptionsDlgC() override;

    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    ConfigAddRoverOptionsModelC* GetRoverModel() const
    {
        return static_cast<ConfigAddRoverOptionsModelC*>(GetModel());
    }

    void OnDialogActivated() override;
    // Stops a scan; a call placed for it stays up.
    void OnDialogClosed(long code) override;
    void RefreshControls() override;
    // The lines into the model (the RTCM ones for RTCM v2 only), which is
    // marked modified.
    void UpdateData() override;
    // Scans for the first station heard on the real-time port.
    void OnF6Pressed() override;

    OBS::SubjectC* GetUseNtripSubject() { return &m_useNtripSubject; }
    int GetUseNtrip() const;
    // The line, null while it is out of the dialog.
    GUI::ComboLineCtrlC* GetLine(LineT line) const;
    GUI::ComboLineCtrlC* GetAcceptanceLine() const { return m_acceptance; }
    bool IsScanning() const { return m_scanObserver.IsAttached(); }
    bool IsWaitingForPhone() const { return m_phoneObserver.IsAttached(); }

private:
    void ApplyLayout();
    void ApplyAcceptanceRule(unsigned char acceptance);
    void ApplySendUserIdRule(bool send);
    void StopScanningForRefStn();
    [[nodiscard]] bool StartScan(unsigned char port);
    void OnAcceptanceChanged(unsigned short event, unsigned long param);
    void OnSendUserIdChanged(unsigned short event, unsigned long param);
    void OnUseNtripChanged(unsigned short event, unsigned long param);
    void OnModelChanged(unsigned short event, unsigned long param);
    void OnPhoneStateChanged(unsigned short event, unsigned long param);
    void OnRefStationScanned(unsigned short event, unsigned long param);

    GUI::ComboLineCtrlC* m_acceptance;
    GUI::ComboLineCtrlC* m_refStnId;
    GUI::ComboLineCtrlC* m_refNetwork;
    GUI::ComboLineCtrlC* m_sendUserId;
    GUI::ComboLineCtrlC* m_userId1;
    GUI::ComboLineCtrlC* m_userId2;
    GUI::ComboLineCtrlC* m_useNtrip;
    GUI::ComboLineCtrlC* m_rtcmVersion;
    GUI::ComboLineCtrlC* m_bitsPerByte;
    GUI::EmptyLineCtrlC* m_rtcmSpacer = nullptr;
    // Whether the RTCM lines are in the dialog (which then owns them).
    bool m_rtcmShown = true;
    OBS::ObserverC m_acceptanceObserver;
    OBS::ObserverC m_sendUserIdObserver;
    OBS::ObserverC m_useNtripObserver;
    OBS::ObserverC m_modelObserver;
    OBS::ObserverC m_phoneObserver;
    OBS::ObserverC m_scanObserver;
    OBS::SubjectC m_useNtripSubject;
};

class ConfigAddRoverOptionsControllerC
    : public OBS::CommandC,
      public ConfigAddOptionsPageC<QCF::RtmeInConfigC, ConfigAddRoverOptionsModelC, ConfigAddRoverOptionsDlgC> {
public:
    static constexpr long AROC_ScanRefStn = 0;

    explicit ConfigAddRoverOptionsControllerC(GUI::ModelC* model);
    ~ConfigAddRoverOptionsControllerC() override;

    ConfigScanRefStationControllerC* GetScanController() const;

    void OnInitController() override;
    // The station scan screen returns to the page, which stays.
    void OnActiveControllerClosed(long index, long result) override;
    // Opens the station scan screen on the real-time port.
    void OnF5Pressed() override;

private:
    // The scan keys follow the acceptance this visit read.
    void OnItemRead() override;
    void HandOver(const ConfigAddRoverOptionsModelC& model, ConfigRealTimeModeModelC& rtm) const override;
    void SetScanKeys(unsigned char acceptance);
    void OnAcceptanceChanged(unsigned short event, unsigned long param);

    OBS::ObserverC m_acceptanceObserver;
};

} // namespace GBL
