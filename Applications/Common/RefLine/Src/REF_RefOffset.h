#pragma once
// The offsets page of the definition: the offset across a line or an arc,
// the shift of a line along itself, its rotation and the height shift of
// the reference. Which lines it shows follows the task and the height
// setting: an arc has only its offset and the height shift; a line with
// heights along it (setting 0) has no shift and no rotation.
//
// The five values are kept for the next use in the temporary archive
// 10010/7 (version 1: line offset, arc offset, shift along, rotation,
// height shift, doubles), read when the page starts and written by CONT
// when a value changed. The application resets them to 0 at every close.
#include "REF_RefLineModel.h"

#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_Model.h"

namespace REF {

struct OffsetsT {
    double lineOffset = 0.0;
    double arcOffset = 0.0;
    double shiftAlong = 0.0;
    double rotation = 0.0;
    double heightShift = 0.0;
};

// The kept offsets; all 0 without a readable archive.
[[nodiscard]] OffsetsT LoadOffsets();
// False when the archive could not be written.
[[nodiscard]] bool StoreOffsets(const OffsetsT& offsets);

class RefOffsetDialogC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineT : long { LINE_OFFSET = 1, LINE_ARC_OFFSET = 2, LINE_SHIFT = 3, LINE_ROTATION = 4, LINE_HEIGHT = 5 };

    RefOffsetDialogC(GUI::ControllerC* controller, RefLineModelC* model);

    void OnDialogActivated() override;
    void RefreshControls() override;
    void UpdateData() override;

private:
    RefLineModelC* Model() const { return dynamic_cast<RefLineModelC*>(GetModel()); }
    // Builds the lines the task and the height setting call for.
    void BuildLines();
    // A new value line of the page's texts, added below the others.
    GUI::ComboLineCtrlC* AddLine(long id, unsigned short label, GUI::ComboLineCtrlC::InputControlT kind,
                                 double minimum, double maximum);

    GUI::ComboLineCtrlC* m_lineOffset = nullptr;
    GUI::ComboLineCtrlC* m_arcOffset = nullptr;
    GUI::ComboLineCtrlC* m_shiftAlong = nullptr;
    GUI::ComboLineCtrlC* m_rotation = nullptr;
    GUI::ComboLineCtrlC* m_heightShift = nullptr;
};

class RefOffsetControllerC : public GUI::ControllerC {
public:
    static constexpr long DLG_OFFSETS = 0;
    static constexpr long CONFIG_CONTROLLER_ID = 0;

    RefOffsetControllerC(GUI::ControllerC* parent, RefLineModelC* model);

    void OnInitController() override;
    // CONT: the values into the model, kept when changed; closes with 1.
    void OnF1Pressed() override;
    // The settings screen of the reference's settings.
    void OnSHF2Pressed() override;

private:
    RefLineModelC* Model() const { return dynamic_cast<RefLineModelC*>(GetModel()); }
};

} // namespace REF
