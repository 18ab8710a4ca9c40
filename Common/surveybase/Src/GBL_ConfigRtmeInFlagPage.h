#pragma once
// The one-line sub-pages of the real-time mode page that switch one flag
// bit of the rover's correction input entry (its flags byte): RTK
// prediction (bit 0) and the height filter (bit 1). Each reloads the input
// item from the set of the real-time mode page's model when it is shown,
// stores it into that set on CONT and, when the choice changed, copies it
// into the real-time mode model so that the page's own store keeps it. The
// other bits of the byte are never touched.
#include "GBL_ConfigRealTimeModeModel.h"
#include "appframe/ABL_ConfigController.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"

#include <cstdint>

namespace GBL {

// The flag a page switches and the texts it shows.
struct RtmeInFlagPageT {
    uint8_t bit;
    unsigned short title;
    unsigned short help;
    unsigned short label;
    // The real-time mode model's setter of the same flag.
    void (ConfigRealTimeModeModelC::*copyToRtm)(bool);
};

class ConfigRtmeInFlagModelC : public ABL::ConfigModelC {
public:
    explicit ConfigRtmeInFlagModelC(uint8_t bit) : m_bit(bit) {}

    const QCF::RtmeInConfigC& GetRtmeIn() const { return m_rtmeIn; }
    // Takes the input item; an item without entries gets a default one.
    void SetRtmeIn(const QCF::RtmeInConfigC& rtmeIn);
    // The bit of input entry 0, whatever the mode and format.
    bool IsFlagSet() const { return (m_rtmeIn.m_vecItems.front().m_ucEngineFlags & m_bit) != 0; }
    void SetFlag(bool on);

private:
    QCF::RtmeInConfigC m_rtmeIn;
    uint8_t m_bit;
};

class ConfigRtmeInFlagDlgC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    static constexpr long ID_NO = 0;
    static constexpr long ID_YES = 1;

    explicit ConfigRtmeInFlagDlgC(const RtmeInFlagPageT& page);

    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    ConfigRtmeInFlagModelC* GetFlagModel() const { return static_cast<ConfigRtmeInFlagModelC*>(GetModel()); }

    void RefreshControls() override;
    // A changed choice into the model, which is marked modified.
    void UpdateData() override;

    GUI::ComboLineCtrlC* GetFlagLine() const { return m_flag; }

private:
    GUI::ComboLineCtrlC* m_flag;
};

class ConfigRtmeInFlagControllerC : public ABL::ConfigControllerC {
public:
    static constexpr long DLG_FLAG = 0;

    explicit ConfigRtmeInFlagControllerC(const RtmeInFlagPageT& page);

    // The real-time mode page's model, before the page is activated.
    void SetRtmModel(ConfigRealTimeModeModelC* model);
    ConfigRealTimeModeModelC* GetRtmModel() const { return m_rtmModel.GetRtmModel(); }
    ConfigRtmeInFlagModelC* GetFlagModel() const { return static_cast<ConfigRtmeInFlagModelC*>(GetModel()); }

    // The input item of the real-time mode model's set; false without it.
    [[nodiscard]] bool LoadConfigData() override;
    // The page's input item activated into that set; false without it.
    [[nodiscard]] bool StoreConfigData() override;

    void OnControllerActivated() override;
    void OnF1Pressed() override;

private:
    RtmeInFlagPageT m_page;
    ConfigRtmeInFlagDlgC* m_dialog;
    RtmModelHandlerC m_rtmModel;
};

} // namespace GBL
