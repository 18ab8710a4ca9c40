#pragma once
// A read-only page of the framework whose first lines the framework makes
// and the system fills (system information, device status); the system may
// add lines of its own after them.
//
// Decisions of this stand-in:
// - The framework's lines take no focus (CS_FocusUnable), are empty until
//   filled and carry widget ids 1, 2, ... in order; the system's own lines
//   use other ids. A line whose label token is 0 has no label until the
//   system gives it one.
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace ABL {

class ReadOnlyLinesPageC : public GUI::StandardDialogC {
public:
    // The framework's line 1, 2, ...; null for any other number.
    GUI::ComboLineCtrlC* GetBaseLine(unsigned number) const;
    // Writes a string line's text; nothing for a line of another kind.
    void SetBaseLineText(unsigned number, const StringC& text);

protected:
    // (label token, input kind) of the framework's lines, in order.
    using LinesT = std::initializer_list<std::pair<unsigned short, GUI::ComboLineCtrlC::InputControlT>>;
    explicit ReadOnlyLinesPageC(LinesT lines);

private:
    std::vector<GUI::ComboLineCtrlC*> m_lines;
};

} // namespace ABL
