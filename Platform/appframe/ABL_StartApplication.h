#pragma once
// How a plug-in's start export hands its application to the framework.
//
// Decisions of this stand-in:
// - The framework owns both objects from the call on, whatever the answer:
//   the tester is asked (with the application number as its command id)
//   and deleted; an application that is refused, or that cannot be made
//   active, is deleted here and nowhere else. The caller must not touch
//   either afterwards, so nothing is freed twice. An application that runs
//   already (the management owns it) is not started again: the answer is
//   START_FAILED and the application is left to the management.
// - A started application gets the number as its type and application
//   number, is announced (AppLoadSyncHandlerC::StartingApp) and becomes the
//   active application, which runs it.
// - A null application (its allocation failed) fails; a null tester lets
//   the application start.
// - a and b are what the plug-in's export received; the framework needs
//   neither.
// - Runs on the presentation task, like every screen call.
namespace GUI {
class ApplicationC;
}
namespace UTL {
class ExecuteTesterI;
}

namespace ABL {

// START_REFUSED: the tester refused; START_FAILED: nothing could be started.
enum StartResultT : unsigned long { START_OK = 0, START_REFUSED = 1, START_FAILED = 2 };

unsigned long StartApplication(GUI::ApplicationC* app, UTL::ExecuteTesterI* tester, unsigned long number,
                               unsigned long a, unsigned long b);

} // namespace ABL
