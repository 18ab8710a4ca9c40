#pragma once
// The General tab of a reference's additional real-time options: the
// reference station id, time slicing (several references sharing one
// channel: how many, and this one's slot), the Use-NTRIP choice, the end of
// message and, for RTCM v2, the RTCM version. The page edits the output
// entry of the reference the real-time mode page edits, in a copy of the
// set's real-time output item; CONT stores the copy into the set and hands
// the values to the real-time mode page's model.
//
// A set whose output cannot be read, or that refuses the store, is said on
// CONT and keeps the screen open: nothing read from defaults is stored and
// nothing is handed over.
#include "GBL_ConfigAddOptionsModel.h"
#include "GBL_ConfigAddOptionsPage.h"
#include "GBL_ConfigRealTimeModeModel.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "obs/OBS_Subject.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"

namespace GBL {

class ConfigAddRefOptionsModelC : public ConfigAddOptionsModelC {
public:
    using Rtm = ConfigRealTimeModeModelC;

    // Two default outputs until a configuration is set.
    ConfigAddRefOptionsModelC();

    // The real-time mode page's model: its reference number picks the
    // output entry the page edits, its data format the station-id field.
    void SetRtmModel(Rtm* model);
    Rtm* GetRtmModel() const { return m_rtmModel.GetRtmModel(); }
    Rtm::RealTimeDataT GetRealTimeData() const;

    const QCF::RtmeOutConfigC& GetConfig() const { return m_output; }
    // Takes the output item padded to two entries.
    void SetConfig(const QCF::RtmeOutConfigC& output);

    // 0 for a format without a station id; a write then changes nothing.
    unsigned short GetRefStnId() const;
    void SetRefStnId(unsigned short id);
    bool IsTimeSlicingEnabled() const { return Entry().m_bTimeSlicing; }
    void SetTimeSlicing(bool on) { Entry().m_bTimeSlicing = on; }
    // Without time slicing 2, whatever is stored.
    unsigned GetUsedRefStations() const;
    void SetUsedRefStations(unsigned count);
    // Counted from 1; without time slicing 2, whatever is stored.
    unsigned GetTimeSlot() const;
    void SetTimeSlot(unsigned slot);
    // EOM_CarriageReturn only for a stored carriage return.
    Rtm::EndOfMessageT GetEndOfMessage() const;
    void SetEndOfMessage(Rtm::EndOfMessageT end);
    unsigned char GetRtcmVersion() const { return Entry().m_ucRtcm2Version; }
    void SetRtcmVersion(unsigned char version) { Entry().m_ucRtcm2Version = version; }

    int GetCasterType() const override { return Entry().m_ucCasterType; }
    void SetCasterType(int type) override;
    // A reference has no NTRIP user.
    StringC GetNtripUserId() const override { return StringC(); }
    void SetNtripUserId(const StringC&) override {}
    StringC GetNtripPassword() const override;
    void SetNtripPassword(const StringC& password) override;
    StringC GetNtripMountPnt() const override;
    void SetNtripMountPnt(const StringC& mountPoint) override;

private:
    QCF::RtmeOutConfigItemC& Entry() { return m_output.m_vecItems.at(m_refNo); }
    const QCF::RtmeOutConfigItemC& Entry() const { return m_output.m_vecItems.at(m_refNo); }

    QCF::RtmeOutConfigC m_output;
    RtmModelHandlerC m_rtmModel;
    std::size_t m_refNo = 0;
};

class ConfigAddRefOptionsDlgC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    // Line ids.
    enum LineT : long {
        RL_RefStnId = 1,
        RL_TimeSlicing,
        RL_UsedRefStations,
        RL_TimeSlot,
        RL_UseNtrip,
        RL_EndOfMessage,
        RL_RtcmVersion
    };
    // What the Use-NTRIP subject tells: the new choice.
    static constexpr unsigned short NE_UseNtripChanged = 1;

    explicit ConfigAddRefOptionsDlgC(ConfigAddRefOptionsModelC* model);
    ~ConfigAddRefOptionsDlgC() override;

    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    ConfigAddRefOptionsModelC* GetRefModel() const { return static_cast<ConfigAddRefOptionsModelC*>(GetModel()); }

    // The station-id range and the RTCM version line follow the format.
    void OnDialogActivated() override;
    void RefreshControls() override;
    // Every line into the model, which is marked modified.
    void UpdateData() override;

    OBS::SubjectC* GetUseNtripSubject() { return &m_useNtripSubject; }
    // The Use-NTRIP line's choice.
    int GetUseNtrip() const;
    GUI::ComboLineCtrlC* GetLine(LineT line) const;

private:
    void ApplyLayout();
    void ApplyTimeSlicingRule(bool on);
    void ApplyTimeSlotRule(long stations);
    void OnTimeSlicingChanged(unsigned short event, unsigned long param);
    void OnUsedRefStationsChanged(unsigned short event, unsigned long param);
    void OnUseNtripChanged(unsigned short event, unsigned long param);

    GUI::ComboLineCtrlC* m_refStnId;
    GUI::ComboLineCtrlC* m_timeSlicing;
    GUI::ComboLineCtrlC* m_usedRefStations;
    GUI::ComboLineCtrlC* m_timeSlot;
    GUI::ComboLineCtrlC* m_useNtrip;
    GUI::ComboLineCtrlC* m_endOfMessage;
    GUI::ComboLineCtrlC* m_rtcmVersion;
    // The empty line before the RTCM version: in the dialog while it is.
    GUI::EmptyLineCtrlC* m_rtcmSpacer = nullptr;
    // Whether the RTCM version line (and its empty line) are in the dialog;
    // the dialog owns it then, this page otherwise.
    bool m_rtcmShown = true;
    OBS::ObserverC m_timeSlicingObserver;
    OBS::ObserverC m_usedRefStationsObserver;
    OBS::ObserverC m_useNtripObserver;
    OBS::SubjectC m_useNtripSubject;
};

class ConfigAddRefOptionsControllerC
    : public ConfigAddOptionsPageC<QCF::RtmeOutConfigC, ConfigAddRefOptionsModelC, ConfigAddRefOptionsDlgC> {
public:
    explicit ConfigAddRefOptionsControllerC(GUI::ModelC* model) : ConfigAddOptionsPageC(model) {}

private:
    // The lines show what this visit read.
    void OnItemRead() override;
    void HandOver(const ConfigAddRefOptionsModelC& model, ConfigRealTimeModeModelC& rtm) const override;
};

} // namespace GBL
