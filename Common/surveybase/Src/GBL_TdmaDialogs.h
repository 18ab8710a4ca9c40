#pragma once
// The dialogs of the TDMA device page: what the phone reports about itself
// (manufacturer, model, ESN, KRD), printed on F2 to "DATA/TDMA Info.log" of
// the memory card, and its registration (mode, mobile and system id and, in
// the second mode, the A-key, overload class, band, channels and operator
// code), written into the phone on CONT. Both read the phone anew when they
// are built. The A-key line is masked as the PIN's is.
//
// The print replaces the file whole or not at all; a print that cannot be
// written, also when the file cannot be made, says so (message 4431).
#include "GBL_TdmaDevicePage.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_Model.h"

#include <array>
#include <string>

namespace GBL {

class ConfInterfDeviceTdmaInfoDlgC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    static constexpr unsigned short MSG_PRINTED = 4432;
    static constexpr unsigned short MSG_NOT_PRINTED = 4431;
    static constexpr std::size_t LINE_CHARS = 20;
    // The print's place below the memory card.
    static constexpr const char* PRINT_FILE = "DATA/TDMA Info.log";
    enum LineIdT : long { LINE_MANUFACTURER = 1, LINE_MODEL, LINE_MODEL_CONT, LINE_ESN, LINE_KRD, LINE_KRD_CONT };

    explicit ConfInterfDeviceTdmaInfoDlgC(ConfInterfDeviceTdmaModelC* model);

    void UpdateControls();
    GUI::ComboLineCtrlC* GetLine(LineIdT id) const { return m_lines[id - 1]; }
    // The four lines of the print, each ending with CR LF.
    static std::string PrintText(const ConfInterfDeviceTdmaModelC& model);

    void OnF1Pressed() override;
    void OnF2Pressed() override;

private:
    ConfInterfDeviceTdmaModelC* Model() const { return dynamic_cast<ConfInterfDeviceTdmaModelC*>(GetModel()); }

    std::array<GUI::ComboLineCtrlC*, LINE_KRD_CONT> m_lines{};
};

class ConfInterfDeviceTdmaRegDlgC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    static constexpr unsigned short MSG_MODE0_STORED = 1859;
    static constexpr unsigned short MSG_MODE1_CHOSEN = 1860;
    static constexpr long LINE_MODE = 1;
    // A registration field's line id: LINE_FIELD0 + its field.
    static constexpr long LINE_FIELD0 = 10;

    explicit ConfInterfDeviceTdmaRegDlgC(ConfInterfDeviceTdmaModelC* model);
    ~ConfInterfDeviceTdmaRegDlgC() override;

    void UpdateControls();
    void UpdateData() override;
    // The lines into the model; whether the model is modified.
    bool SaveChangedSettings();
    void OnComboBoxChanged(unsigned short event, unsigned long param);
    // Null for a field whose line is not on the dialog.
    GUI::ComboLineCtrlC* GetFieldLine(ConfInterfDeviceTdmaModelC::RegFieldT field) const;

    void OnF1Pressed() override;
    void OnF5Pressed() override;

private:
    ConfInterfDeviceTdmaModelC* Model() const { return dynamic_cast<ConfInterfDeviceTdmaModelC*>(GetModel()); }
    // The field's line, made when it is not there yet.
    GUI::ComboLineCtrlC* FieldLine(ConfInterfDeviceTdmaModelC::RegFieldT field);
    void ShowModeLines(bool shown, bool withGap);

    GUI::ComboLineCtrlC* m_mode;
    std::array<GUI::ComboLineCtrlC*, ConfInterfDeviceTdmaModelC::RF_COUNT> m_fields{};
    std::array<bool, ConfInterfDeviceTdmaModelC::RF_COUNT> m_onDialog{};
    OBS::ObserverC m_modeObserver;
};

} // namespace GBL
