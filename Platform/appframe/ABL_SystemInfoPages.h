#pragma once
// The framework's pages of the system information screen: a tabbed dialog
// base, and three read-only pages that hold their first lines, which the
// system fills (the instrument's name, serial and equipment numbers; the
// firmware's version and build; the application's version) and to which
// it adds its own.
//
// Decisions of this stand-in:
// - The framework's lines are string lines (ABL_ReadOnlyLinesPage.h).
// - Labels: instrument page "Instrument", "Serial no.", "Equip. no.";
//   version page "Firmware", "Build"; application page "Version" and a
//   second line the system labels itself.
// - The tabbed base is a tabbed dialog and nothing more: the system adds
//   the pages, their tabs and keys.
#include "appframe/ABL_ReadOnlyLinesPage.h"
#include "uikit/GUI_TabbedDialog.h"

namespace ABL {

class SystemInfoTabbedDialogBaseC : public GUI::TabbedDialogC {};

class InstrumentInfoDialogC : public ReadOnlyLinesPageC {
public:
    enum BaseLineT : unsigned { LINE_INSTRUMENT = 1, LINE_SERIAL_NO = 2, LINE_EQUIPMENT_NO = 3 };
    InstrumentInfoDialogC();
};

class VersionDialogC : public ReadOnlyLinesPageC {
public:
    enum BaseLineT : unsigned { LINE_FIRMWARE = 1, LINE_BUILD = 2 };
    VersionDialogC();
};

class ApplVersionDialogC : public ReadOnlyLinesPageC {
public:
    enum BaseLineT : unsigned { LINE_VERSION = 1, LINE_SECOND = 2 };
    ApplVersionDialogC();
};

} // namespace ABL
