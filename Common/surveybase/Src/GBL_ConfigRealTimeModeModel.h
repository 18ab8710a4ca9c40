#pragma once
// The one in-memory view of the receiver's real-time configuration that the
// real-time pages edit: the correction input item (its first entry) and the
// two reference outputs of a configuration set, read from the set and handed
// back to the page that stores them. The mode decides which of them a
// mode-routed setter writes: a rover the input entry, a reference the output
// of the current reference number; without real time nothing.
//
// Texts go into the items' 8-bit fields cut at the fields' capacities (NTRIP
// texts 36 characters, user ids 16, the reference antenna 29); the rest of a
// field is cleared, so nothing of a longer earlier text stays stored.
#include "Qcf/QCF_RtmeConfig.h"
#include "appframe/ABL_ConfigModel.h"
#include "uikit/GUI_Model.h"
#include "utilkit/String.h"

namespace GBL {

class ConfigRealTimeModeModelC : public ABL::ConfigModelC {
public:
    enum RealTimeModeT { RTM_Rover = 0, RTM_Reference = 1, RTM_None = 2 };
    enum ReferenceNumberT { RN_Reference1 = 0, RN_Reference2 = 1 };
    enum EndOfMessageT : int { EOM_None = 0, EOM_CarriageReturn = 1 }; // any int: another value is ignored
    // The stored end-of-message characters.
    static constexpr uint16_t END_NONE = 0xFFFF;
    static constexpr uint16_t END_CARRIAGE_RETURN = 13;
    enum RealTimeDataT {
        RTD_None = 0,
        RTD_Arvena = 1,
        RTD_Cmr = 2,
        RTD_CmrPlus = 3,
        RTD_CmrCmrPlus = 4,
        RTD_Rtcm3 = 5,
        RTD_Rtcm1_2 = 6,
        RTD_Rtcm9_2 = 7,
        RTD_Rtcm18_19 = 8,
        RTD_Rtcm20_21 = 9,
        RTD_Rtcm1_2_18_19 = 10,
        RTD_Rtcm1_2_20_21 = 11,
        RTD_WaasEgnosMsat = 12
    };

    // What a data format means in a rover's input entry and a reference's
    // output, for every page that reads or writes such an entry.
    // Whether `data` is an RTCM v2 format of a station in `mode`: a rover
    // reads the message sets up to 20,21, a reference also sends the
    // combined sets up to 1,2,20,21.
    static bool IsRtcm2(RealTimeDataT data, RealTimeModeT mode);
    // The format an input entry is set for.
    static RealTimeDataT InputDataOf(const QCF::RtmeInConfigItemC& in);
    // Sets an input entry's format fields for a rover's format (1, 4, 5,
    // 6 to 9, 12); other values change nothing.
    static void SetInputData(QCF::RtmeInConfigItemC& in, RealTimeDataT data);
    // The station id in the field `data` uses; 0 for a format without one.
    static unsigned short StationIdOf(const QCF::RtmeInConfigItemC& in, RealTimeDataT data);
    static unsigned short StationIdOf(const QCF::RtmeOutConfigItemC& out, RealTimeDataT data);
    // Writes the station id into the field `data` uses; false, and nothing
    // written, for a format without one.
    static bool PutStationId(QCF::RtmeInConfigItemC& in, RealTimeDataT data, unsigned short id);
    static bool PutStationId(QCF::RtmeOutConfigItemC& out, RealTimeDataT data, unsigned short id);

    // The reference antenna's capacity in characters.
    static constexpr std::size_t REF_ANTENNA_CHARACTERS = 29;

    // One default input entry and two default outputs, reference 1, no
    // antenna.
    ConfigRealTimeModeModelC();
    // Copies the items, the reference number and the antenna, not the set.
    ConfigRealTimeModeModelC(const ConfigRealTimeModeModelC& other);
    ConfigRealTimeModeModelC& operator=(const ConfigRealTimeModeModelC& other);
    ~ConfigRealTimeModeModelC() override = default;

    // Reads both items of the model's set; a failed read is logged and the
    // items as read are padded to one input entry and two outputs. Always
    // true.
    [[nodiscard]] bool LoadConfigData() override;
    // Takes both items, padded as a load pads them.
    void SetConfigData(const QCF::RtmeInConfigC& in, const QCF::RtmeOutConfigC& out);
    void GetConfigData(QCF::RtmeInConfigC& in, QCF::RtmeOutConfigC& out) const;
    // The items as they are handed to the receiver: GetConfigData's, the
    // reference antenna's name written into the input entry.
    void GetActivationData(QCF::RtmeInConfigC& in, QCF::RtmeOutConfigC& out) const;

    ReferenceNumberT GetRefNo() const { return m_refNo; }
    // Other values change nothing.
    void SetRefNo(ReferenceNumberT number);
    StringC GetRefAntenna() const { return m_refAntenna; }
    // Keeps at most REF_ANTENNA_CHARACTERS characters.
    void SetRefAntenna(const StringC& name);
    // The name of the device active on `port` in the model's set; empty when
    // none is.
    StringC GetDevice(unsigned port) const;

    RealTimeModeT GetRealTimeMode() const;
    void SetRealTimeMode(RealTimeModeT mode);
    RealTimeDataT GetRealTimeData() const;
    void SetRealTimeData(RealTimeDataT data);
    bool IsPredictionUsed() const;

    // Mode-routed: the input entry for a rover, the current output for a
    // reference; without real time getters give 0 and setters do nothing.
    unsigned GetPort() const;
    void SetPort(unsigned port);
    unsigned char GetRefSensor() const;
    void SetRefSensor(unsigned char sensor);
    unsigned char GetRtcmVersion() const;
    void SetRtcmVersion(unsigned char version);
    void SetCasterType(long type);
    void SetNtripUserId(const StringC& user);
    void SetNtripPassword(const StringC& password);
    void SetNtripMountPnt(const StringC& mountPoint);
    void SetEightBitsPerByte(bool eightBits);
    void SetRefStnId(unsigned short id);

    // The input entry, whatever the mode.
    void SetRefAcceptance(unsigned char acceptance);
    void SetRefNetwork(unsigned char network);
    void SetSendUserId(bool send);
    void SetUserId(const StringC& id, bool first);
    void SetPredictionUsed(bool used);
    void SetHeightFilterUsed(bool used);

    // The current output, whatever the mode.
    void SetExtendedObsType(bool extended);
    void SetRate1_9(unsigned long rate);
    void SetRate2(unsigned long rate);
    void SetRate2Repeat(unsigned repeat);
    void SetRate18_19_20_21(unsigned long rate);
    void SetSatsRate9(unsigned satellites);
    void SetTimeSlicing(bool on);
    // Stores slot - 1.
    void SetTimeSlot(unsigned slot);
    void SetEndOfMessage(EndOfMessageT end);
    void SetUsedRefStations(unsigned count);
    void SetMessages(unsigned char messages);

    // The current output's rates, chosen by the data format.
    void SetData(unsigned long rate);
    void SetCoords(unsigned long rate);
    void SetInfo(unsigned long rate);

private:
    QCF::RtmeInConfigItemC& Input() { return m_rtmeIn.m_vecItems.front(); }
    const QCF::RtmeInConfigItemC& Input() const { return m_rtmeIn.m_vecItems.front(); }
    QCF::RtmeOutConfigItemC& Output() { return m_rtmeOut.m_vecItems.at(m_refNo); }
    const QCF::RtmeOutConfigItemC& Output() const { return m_rtmeOut.m_vecItems.at(m_refNo); }
    // Pads the items to one input entry and two outputs.
    void Pad();
    // The item the mode routes to: the input entry for a rover, the current
    // output for a reference; without real time there is none, `write` does
    // not run and `read` answers `none`.
    template <class WriteT>
    void WriteModeItem(WriteT write)
    {
        switch (GetRealTimeMode()) {
        case RTM_Rover: write(Input()); break;
        case RTM_Reference: write(Output()); break;
        default: break;
        }
    }
    template <class ValueT, class ReadT>
    ValueT ReadModeItem(ValueT none, ReadT read) const
    {
        switch (GetRealTimeMode()) {
        case RTM_Rover: return read(Input());
        case RTM_Reference: return read(Output());
        default: return none;
        }
    }

    QCF::RtmeInConfigC m_rtmeIn;
    QCF::RtmeOutConfigC m_rtmeOut;
    ReferenceNumberT m_refNo = RN_Reference1;
    StringC m_refAntenna;
};

// The sub-pages' hold on the real-time mode page's model: takes real-time
// mode models only (and null).
class RtmModelHandlerC : public GUI::ModelHandlerC {
public:
    [[nodiscard]] bool SetModel(GUI::ModelC* model) override
    {
        if (model != nullptr && dynamic_cast<ConfigRealTimeModeModelC*>(model) == nullptr) {
            return false;
        }
        return GUI::ModelHandlerC::SetModel(model);
    }
    ConfigRealTimeModeModelC* GetRtmModel() const { return static_cast<ConfigRealTimeModeModelC*>(GetModel()); }
};

} // namespace GBL
