#pragma once
// The status of the ASCII input (controller 119, as the interfaces status
// page opens it for its row): the last text record the input took from
// its device - on which port it came in and, for each of the four
// patterns, the text it reported.
//
// Decisions of this stand-in:
// - Lines (all text, in this order): "Port" (the record's port), "Input
//   1" to "Input 4" (the text of each pattern that matched the record;
//   empty for one that did not). Until a record came in, or without a
//   system, every line is empty.
// - The page has no model of its own; the screen takes none.
#include "appframe/ABL_StatusPage.h"

namespace ABL {

class StatusAsciiInputDlgC : public StatusPageC {
public:
    enum BaseLineT : unsigned { LINE_PORT = 1, LINE_INPUT_1 = 2 };

    StatusAsciiInputDlgC();

protected:
    void Fill(CSC::CommonStatusControllerC* status) override;
};

class StatusAsciiInputControllerC : public StatusScreenBaseC {
public:
    StatusAsciiInputControllerC();

protected:
    StatusPageC* CreatePage() override { return new StatusAsciiInputDlgC; }
};

} // namespace ABL
