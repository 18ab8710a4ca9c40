#pragma once
// The framework's two-way choice line (combo line COMBO_LINE_ON_OFF): "No"
// (id 0, off) and "Yes" (id 1, on). The survey application base makes and
// drops its factory with its own lines; pages build it by its id.
#include "appframe/ABL_ComboLineFactory.h"
#include "uikit/GUI_ComboLine.h"
#include "utilkit/UTL_TextTable.h"

namespace ABL {

constexpr long COMBO_LINE_ON_OFF = 158;

class OnOffLineCtrlC : public GUI::ComboLineCtrlC {
public:
    static constexpr long ID_OFF = 0;
    static constexpr long ID_ON = 1;
    // "Yes" and "No", also where a page lists or shows them its own way.
    static constexpr unsigned short TOK_YES = 6431;
    static constexpr unsigned short TOK_NO = 6432;

    OnOffLineCtrlC();
};

// A new line with the id and the label, made by the factory registered for
// COMBO_LINE_ON_OFF (a plain one when none is); the caller adds it to a
// page.
GUI::ComboLineCtrlC* NewOnOffLine(long id, unsigned short label);

// No text of its own in lists of lines.
using OnOffLineFactoryC = ComboLineFactoryC<OnOffLineCtrlC, COMBO_LINE_ON_OFF, UTL::TextTableC::NO_TEXT>;

} // namespace ABL
