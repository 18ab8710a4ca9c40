#pragma once
// The framework's display masks of the measuring screens: a mask is a name
// and the info lines (combo lines of the framework's factories) that its
// page shows on a survey model. DisplayMaskCtrlC is the settings line that
// chooses a mask by name, DisplayMaskDialogC the page of one mask.
//
// Decisions of this stand-in:
// - There are four masks of kind 0, numbered 0 to 3, fixed: "Survey"
//   (antenna height 200, PDOP 206, static observations 209, time at point
//   212), "DOP" (203, 204, 206, 213), "RTK" (moving antenna height 201,
//   measured RTK position 205, completion 207) and "Weather" (202, 208,
//   210, 211). The display-mask editor is not offered, so the masks cannot
//   be changed. Another kind has no masks.
// - GetMaskName answers false, the name emptied, for a mask that does not
//   exist; GetMaskNumber answers the number of the mask of a name, -1 for
//   none (the empty name among them). Names compare exactly.
// - The page (title the mask's name) builds its lines on the model when it
//   is made; a line whose factory is not registered or which refuses the
//   model is left out. Its lines only show, every label whole (the label
//   column fitted to the widest). A line keeps its own visibility: the
//   static observations and the time at the point stay hidden until an
//   occupation runs, so a "Survey" page shows two lines before it.
// - The settings line offers "none" (the empty name) and the four names;
//   a name that is not one of them shows as none.
#include "appframe/ABL_SurveyModel.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "utilkit/String.h"

#include <vector>

namespace GUI {
class ModelC;
}

namespace ABL {

class DisplayMaskDialogC : public GUI::StandardDialogC {
public:
    static constexpr long MASK_COUNT = 4;

    DisplayMaskDialogC(long index, long kind, SurveyModelC* model);

    [[nodiscard]] static bool GetMaskName(long index, long kind, StringC& name);
    [[nodiscard]] static long GetMaskNumber(const StringC& name);
    // The combo-line ids of the mask's lines; none for a mask that does not exist.
    [[nodiscard]] static std::vector<long> GetMaskLines(long index, long kind);

    // The mask shown.
    [[nodiscard]] long GetMaskIndex() const { return m_index; }

private:
    long m_index;
};

class DisplayMaskCtrlC : public GUI::ComboLineCtrlC {
public:
    static constexpr unsigned short TOK_DISPLAY_MASK = 7826;
    static constexpr unsigned short TOK_NONE = 7827;
    // The item of no mask.
    static constexpr long ITEM_NONE = -1;

    // `model`: an AppConfigModelC whose mask the line shows at first; may
    // be null.
    explicit DisplayMaskCtrlC(GUI::ModelC* model);

    // Shows the mask of that name (none for another name).
    void SetDisplayMask(const StringC& name);
    // The name chosen; empty for none.
    [[nodiscard]] StringC GetSelectedDisplayMask() const;
};

} // namespace ABL
