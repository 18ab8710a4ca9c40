#pragma once
// Message boxes of the framework: a catalogue or application message
// (ShowMessage) or an information object (ShowMessageBox), shown modal over
// the screen; the answer is the pressed result (2 acknowledge, 4 yes, 8 no;
// 0 when the box was aborted).
//
// Decisions of this stand-in:
// - ShowMessageBox is in namespace ABL like the rest of the framework. Its
//   type is the box type (0 information, 1 warning, 2 query, 3 error); a
//   query offers yes and no, every other type one acknowledge answer.
//   `number` is the message's number for the log. The overload with a
//   result mask offers the answers the mask names (2 acknowledge, 12 yes
//   and no) whatever the type, for the boxes whose callers give both.
// - Neither ever blocks a run that nobody can answer: a queued answer comes
//   first, and a box that cannot be shown gives its default answer
//   (ABL_MessageAnswers.h); both are written to the message log.
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_MsgInfo.h"

namespace ABL {

long ShowMessage(const MsgDefC& message);
long ShowMessageBox(long type, unsigned long number, const MsgInfoC& info);
long ShowMessageBox(long type, unsigned long number, const MsgInfoC& info, long resultMask);

} // namespace ABL
