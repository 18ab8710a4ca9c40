#pragma once
// The framework's pages of the system information screen: a tabbed dialog
// base, and three read-only pages that hold their first lines, which the
// system fills (the instrument's name, serial and equipment numbers; the
// firmware's version and build; the application's version) and to which
// it adds its own.
//
// Decisions of this stand-in:
// - The framework's lines are string lines that take no focus
//   (CS_FocusUnable), empty until filled, with widget ids 1, 2 and 3 in
//   order; the system's own lines use other ids.
// - Labels: instrument page "Instrument", "Serial no.", "Equip. no.";
//   version page "Firmware", "Build"; application page "Version" and a
//   second line the system labels itself (empty label until then).
// - The tabbed base is a tabbed dialog and nothing more: the system adds
//   the pages, their tabs and keys.
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_TabbedDialog.h"

#include <initializer_list>
#include <vector>

namespace ABL {

class SystemInfoTabbedDialogBaseC : public GUI::TabbedDialogC {};

// A read-only page whose first lines the framework makes.
class SystemInfoPageC : public GUI::StandardDialogC {
public:
    // The framework's line 1, 2, ...; null for any other number.
    GUI::ComboLineCtrlC* GetBaseLine(unsigned number) const;
    void SetBaseLineText(unsigned number, const StringC& text);

protected:
    // Labels of the framework's lines, in order (0: no label).
    explicit SystemInfoPageC(std::initializer_list<unsigned short> labels);

private:
    std::vector<GUI::ComboLineCtrlC*> m_lines;
};

class InstrumentInfoDialogC : public SystemInfoPageC {
public:
    enum BaseLineT : unsigned { LINE_INSTRUMENT = 1, LINE_SERIAL_NO = 2, LINE_EQUIPMENT_NO = 3 };
    InstrumentInfoDialogC();
};

class VersionDialogC : public SystemInfoPageC {
public:
    enum BaseLineT : unsigned { LINE_FIRMWARE = 1, LINE_BUILD = 2 };
    VersionDialogC();
};

class ApplVersionDialogC : public SystemInfoPageC {
public:
    enum BaseLineT : unsigned { LINE_VERSION = 1, LINE_SECOND = 2 };
    ApplVersionDialogC();
};

} // namespace ABL
