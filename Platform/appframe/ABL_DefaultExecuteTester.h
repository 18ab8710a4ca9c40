#pragma once
// The framework's execute tester: whether a command may run now. Testers of
// the system derive from it, call its CanExecute first and refuse with
// message 955 when their own condition fails (RefuseWithMessage).
//
// Decisions of this stand-in:
// - The default check refuses, without a message, while the application
//   shut-down is active (SystemStateC): nothing new starts while the
//   screens are being readied for a firmware stop. Otherwise it allows.
// - RefuseWithMessage shows framework message 955 unless the tester's
//   messages are disabled (menus probing quietly) and answers false. The
//   box is titled with the menu text of the refused command (its type's
//   word when the command has none). A tester that knows why it refuses
//   gives the shared text that says so in place of "Not possible now"; the
//   message keeps its number.
#include "utilkit/UTL_Command.h"

namespace ABL {

class DefaultExecuteTesterC : public UTL::ExecuteTesterI {
public:
    static constexpr unsigned long MSG_NOT_POSSIBLE = 955;

    bool CanExecute() override;

protected:
    bool RefuseWithMessage(unsigned short textToken = MSG_NOT_POSSIBLE);
};

} // namespace ABL
