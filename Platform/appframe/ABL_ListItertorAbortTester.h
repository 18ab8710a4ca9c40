#pragma once
// Lets the user stop a long selection of the job database: the selection
// asks between its records, and a press of the quit key (ESC) still queued
// for the screens is taken as the request to stop. The press is taken out
// of the queue, so it does not also close the screen that asked.
//
// Decisions of this stand-in:
// - Once asked to stop it stays so: IsAborted tells the caller afterwards
//   whether the selection ended early.
#include "Api/ODM_DbAbortTesterI.h"

namespace ABL {

class ListItertorAbortTesterC : public ODM::DbAbortTesterI {
public:
    [[nodiscard]] bool AbortRequested() override;
    [[nodiscard]] bool IsAborted() const { return m_aborted; }

private:
    bool m_aborted = false;
};

} // namespace ABL
