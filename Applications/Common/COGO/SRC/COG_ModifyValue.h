#pragma once
// The modify value screen (controller 5004): a value of an input screen
// changed by arithmetic before use, output = m * input / d + a - s. With
// the horizontal angle format 2 (bearings counted from south) the value is
// turned by pi before and after: output = m * (input + pi) / d + a - s - pi,
// an empty add or subtract line counting pi there. An empty factor or
// divisor counts 1; a divisor of 0 counts 1 and its line is emptied.
//
// The opening screen makes the controller by its id, writes the value kind,
// for kind 2 the distance kind, and the input value into the controller's
// model, adds and activates it; after a close with EC_KEY_CONT (F1, only
// with an output inside the output line's range: message 84 with the
// limits otherwise) it reads the output value.
#include "COG_CogoModel.h"

#include "obs/OBS_Command.h"
#include "obs/OBS_MultipleObserver.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Dialog.h"

namespace GUI {
class ComboLineCtrlC;
}

namespace COG {

class ModifyValueModelC : public CogoModelC {
public:
    enum ValueKindT : short { VK_BEARING = 1, VK_HORIZ_DISTANCE = 2, VK_OFFSET = 3, VK_HORIZ_ANGLE = 4 };

    short m_sValueKind = VK_BEARING;
    short m_sDistanceKind = 0; // the settings' distance kind of a kind-2 value
    double m_dInputValue = 0.0;
    double m_dOutputValue = 0.0;
};

class ModifyValueDialogC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineT : long { LINE_INPUT = 100, LINE_MULTIPLY = 101, LINE_DIVIDE = 102, LINE_ADD = 103, LINE_SUBTRACT = 104,
                        LINE_OUTPUT = 105 };
    static constexpr double DISTANCE_LIMIT = 30000000.0;
    // Event of a line whose entry was confirmed with ENTER.
    static constexpr unsigned short EVENT_ENTER = 6;

    ModifyValueDialogC();

    // Builds the lines for the model's value kind, once.
    void BuildDialog();
    void InitModel();
    void RefreshControls() override;
    void OnCalculate(unsigned short event, unsigned long parameter);
    // True when the output lies in the output line's range; otherwise
    // message 84 with the upper and the lower limit.
    bool ValidOutValue();

    GUI::ComboLineCtrlC* GetLine(LineT line) const;

protected:
    void OnShown(bool shown) override;

private:
    ModifyValueModelC* Model() const { return dynamic_cast<ModifyValueModelC*>(GetModel()); }

    GUI::ComboLineCtrlC* m_input = nullptr;
    GUI::ComboLineCtrlC* m_multiply = nullptr;
    GUI::ComboLineCtrlC* m_divide = nullptr;
    GUI::ComboLineCtrlC* m_add = nullptr;
    GUI::ComboLineCtrlC* m_subtract = nullptr;
    GUI::ComboLineCtrlC* m_output = nullptr;
    double m_outputMin = 0.0;
    double m_outputMax = 0.0;
    OBS::MultipleObserverC m_operands;
};

class ModifyValueControllerC : public GUI::ControllerC {
public:
    static constexpr long CONTROLLER_ID = 5004;
    static constexpr long DLG_VALUE = 0;

    ModifyValueControllerC();

    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    ModifyValueModelC* GetValueModel() const { return dynamic_cast<ModifyValueModelC*>(GetModel()); }
    ModifyValueDialogC* GetValueDialog() const { return m_dialog; }
    void SetFunctionKeys();

    void OnControllerActivated() override;
    void OnF1Pressed() override;

private:
    ModifyValueDialogC* m_dialog;
};

} // namespace COG
