#pragma once
// The external oscillator page (controller 424, command 236): none, one of
// four known oscillators, or one described by three coefficients, in the
// external-oscillator item (2120) of the set the page's model names.
//
// Each coefficient is edited as a mantissa (-9.999 to 9.999) and a decimal
// exponent (-31 to -18): value = mantissa x 10^exponent. The oscillator
// choice decides what can be edited: none (0) nothing else, a known one (1
// to 4) the second choice, user-defined (5) the second choice and the
// coefficients.
//
// CONT stores the item with its consistency check; a set that refuses it
// (an oscillator on a receiver that has no input for one) shows "Set
// configuration failed" and the page stays open with the values entered.
#include "appframe/ABL_ConfigModel.h"
#include "ABL_ConfigScreenKeys.h"
#include "appframe/ABL_ConfigPageController.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"

#include <cstdint>

namespace GBL {

class ConfigExtOscillatorModelC : public ABL::ConfigModelC {
public:
    static constexpr unsigned COEFFICIENTS = 3;

    uint8_t GetOscillator() const { return m_ucOscillator; }
    void SetOscillator(uint8_t choice) { m_ucOscillator = choice; }
    uint8_t GetSecondChoice() const { return m_ucSecondChoice; }
    void SetSecondChoice(uint8_t choice) { m_ucSecondChoice = choice; }
    double GetCoefficient(unsigned index) const { return m_adCoefficients[index]; }
    void SetCoefficient(unsigned index, double value) { m_adCoefficients[index] = value; }

    // The item of the model's set; its defaults when the set has none.
    // Always true.
    [[nodiscard]] bool LoadConfigData() override;
    // The item into the model's set with its check; true when the set took
    // it.
    [[nodiscard]] bool StoreConfigData() override;

private:
    uint8_t m_ucFirstSetting = 1;
    uint8_t m_ucOscillator = 0;
    uint8_t m_ucSecondChoice = 1;
    double m_adCoefficients[COEFFICIENTS] = {1e-21, 1e-20, 1e-20};
    uint8_t m_ucLastSetting = 1;
};

class ConfigExtOscillatorDlgC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineIdT : long {
        LINE_OSCILLATOR = 1,
        LINE_SECOND_CHOICE = 2,
        LINE_HEADING = 3,
        LINE_MANTISSA_0 = 4, // mantissa i at 4 + 2i, its exponent after it
    };
    static constexpr long USER_DEFINED = 5;

    explicit ConfigExtOscillatorDlgC(ConfigExtOscillatorModelC* model);
    ~ConfigExtOscillatorDlgC() override;

    void RefreshControls() override;
    // The lines into the model, which is marked modified.
    void UpdateData() override;
    // GUI::ComboBoxCtrlC::EV_SELECTED (a new oscillator choice): which lines
    // can be edited.
    void OnComboBoxChanged(unsigned short event, unsigned long data);

    // The value printed "%-1.3e" and read back as mantissa and exponent
    // (0 gives 0 and 0).
    static void Split2ExpAndMatisse(double value, int& exponent, double& mantissa);

private:
    ConfigExtOscillatorModelC* Model() const { return dynamic_cast<ConfigExtOscillatorModelC*>(GetModel()); }

    GUI::ComboLineCtrlC* m_oscillator;
    GUI::ComboLineCtrlC* m_secondChoice;
    GUI::TextCtrlC* m_heading;
    GUI::ComboLineCtrlC* m_mantissa[ConfigExtOscillatorModelC::COEFFICIENTS];
    GUI::ComboLineCtrlC* m_exponent[ConfigExtOscillatorModelC::COEFFICIENTS];
    OBS::ObserverC m_oscillatorObserver;
};

class ConfigExtOscillatorControllerC
    : public ABL::ConfigPageScreenC<ConfigExtOscillatorModelC, ConfigExtOscillatorDlgC> {
public:
    static constexpr unsigned short TOK_QUIT = ABL::TOK_QUIT;

protected:
    void OnInitController() override;
    // "Set configuration failed" on the page's message line.
    void ShowNotStored() override;
};

} // namespace GBL
