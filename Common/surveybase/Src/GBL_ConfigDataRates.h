#pragma once
// The data rates page: how often each message of the reference output's
// correction format is sent. A sub-page of the real-time mode page (its
// F3 in reference mode); it edits the output entry of the reference that
// page edits, stores the output item into the set, and on CONT hands the
// rates to the real-time mode page's model so that its own store keeps
// them. The lines shown follow the model's data format.
#include "GBL_ConfigRealTimeModeModel.h"
#include "appframe/ABL_ConfigController.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"

#include <array>

namespace GBL {

class ConfigDataRatesModelC : public ABL::ConfigModelC {
public:
    using RealTimeDataT = ConfigRealTimeModeModelC::RealTimeDataT;

    // Two default output entries until an output is set.
    ConfigDataRatesModelC();

    // The format whose rates the getters and setters address: the real-time
    // mode model's data format (none without one).
    RealTimeDataT GetFormat() const;
    // The output entry the page edits: the real-time mode model's reference.
    void SetRtmModel(ConfigRealTimeModeModelC* model);
    ConfigRealTimeModeModelC* GetRtmModel() const { return m_rtmModel.GetRtmModel(); }

    const QCF::RtmeOutConfigC& GetOutput() const { return m_output; }
    // Takes the output item padded to two entries.
    void SetOutput(const QCF::RtmeOutConfigC& output);

    // The rates of the current format, in milliseconds; a format without
    // such a field reads 0 and writes nothing.
    unsigned long GetData() const;
    void SetData(unsigned long rate);
    unsigned long GetCoords() const;
    void SetCoords(unsigned long rate);
    unsigned long GetInfo() const;
    void SetInfo(unsigned long rate);
    bool IsExtendedObsType() const { return Entry().m_bRtcm3ExtendedObs; }
    void SetExtendedObsType(bool extended) { Entry().m_bRtcm3ExtendedObs = extended; }
    unsigned long GetRate1_9() const { return Entry().m_ulRtcm2Rate1And9; }
    void SetRate1_9(unsigned long rate) { Entry().m_ulRtcm2Rate1And9 = static_cast<uint32_t>(rate); }
    unsigned long GetRate2() const { return Entry().m_ulRtcm2Rate2; }
    void SetRate2(unsigned long rate) { Entry().m_ulRtcm2Rate2 = static_cast<uint32_t>(rate); }
    unsigned long GetRate2Repeat() const { return Entry().m_ucRtcm2Rate2Repeat; }
    void SetRate2Repeat(unsigned long repeat) { Entry().m_ucRtcm2Rate2Repeat = static_cast<uint8_t>(repeat); }
    unsigned long GetRate18_19_20_21() const { return Entry().m_ulRtcm2Rate18To21; }
    void SetRate18_19_20_21(unsigned long rate) { Entry().m_ulRtcm2Rate18To21 = static_cast<uint32_t>(rate); }
    unsigned long GetSatsRate9() const { return Entry().m_ucRtcm2SatsInMsg9; }
    void SetSatsRate9(unsigned long count) { Entry().m_ucRtcm2SatsInMsg9 = static_cast<uint8_t>(count); }
    unsigned long GetMessages() const { return Entry().m_ucRtcm2PosMessages; }
    void SetMessages(unsigned long messages) { Entry().m_ucRtcm2PosMessages = static_cast<uint8_t>(messages); }
    // The real-time mode model's RTCM version; 0 without one.
    unsigned char GetRtcmVersion() const;

private:
    QCF::RtmeOutConfigItemC& Entry() { return m_output.m_vecItems.at(m_entry); }
    const QCF::RtmeOutConfigItemC& Entry() const { return m_output.m_vecItems.at(m_entry); }

    QCF::RtmeOutConfigC m_output;
    RtmModelHandlerC m_rtmModel;
    unsigned m_entry = 0;
};

class ConfigDataRatesDlgC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    // Control numbers of the lines.
    enum LineT : int {
        DRL_Format = 0,
        DRL_Data,
        DRL_Coords,
        DRL_Info,
        DRL_MessageType,
        DRL_Rate1_9,
        DRL_Rate9,
        DRL_Rate2,
        DRL_Rate2Repeat,
        DRL_Rate18_19,
        DRL_Rate20_21,
        DRL_SatsRate9,
        DRL_Messages,
        DRL_Count
    };

    ConfigDataRatesDlgC();

    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    ConfigDataRatesModelC* GetRatesModel() const { return static_cast<ConfigDataRatesModelC*>(GetModel()); }

    // The lines of the model's format, built afresh, with their values.
    void OnDialogActivated() override;
    void RefreshControls() override;
    // Every present line into the model, which is marked modified.
    void UpdateData() override;

    // The line of the control number; null when the format has none.
    GUI::ComboLineCtrlC* GetLine(int number) const { return m_lines.at(static_cast<std::size_t>(number)); }

private:
    void BuildDialog();

    std::array<GUI::ComboLineCtrlC*, DRL_Count> m_lines{};
};

class ConfigDataRatesControllerC : public ABL::ConfigControllerC {
public:
    static constexpr long DLG_RATES = 0;

    ConfigDataRatesControllerC();

    // The real-time mode page's model, before the page is activated.
    void SetRtmModel(ConfigRealTimeModeModelC* model);

    // The set's output item through the real-time mode model's proxy,
    // padded to two entries; false without that model or when the item
    // cannot be read (the page then keeps what it had).
    [[nodiscard]] bool LoadConfigData() override;
    // The page's output item activated into that set; false without the
    // model, when this visit could not read the item, or when the set
    // refuses it. CONT then says so and the page stays open.
    [[nodiscard]] bool StoreConfigData() override;

    void OnControllerActivated() override;
    void OnF1Pressed() override;

    ConfigDataRatesModelC* GetRatesModel() const { return static_cast<ConfigDataRatesModelC*>(GetModel()); }

private:
    ConfigDataRatesDlgC* m_dialog;
    // Whether this visit read the output item.
    bool m_loaded = false;
};

} // namespace GBL
