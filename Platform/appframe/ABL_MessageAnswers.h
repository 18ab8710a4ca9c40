#pragma once
// Answers for the message boxes when nobody is there to press a key: key
// scripts and tests queue the answers a run will be asked for, and a
// headless run answers every box without showing it.
//
// Decisions of this stand-in:
// - A queued answer is taken by the next box, shown or not, in the order
//   queued; it is returned as given.
// - A box that finds no queued answer is shown only on the presentation
//   task of a bound presentation loop and while the run is not headless;
//   otherwise it gives its default answer (ABL_MsgDef.h). Either way the
//   message, its answer and where the answer came from go to the message
//   log (ABL_ShowMessage.h).
// - Queue, clear and switch from any thread.
namespace ABL {

class MessageAnswersC {
public:
    MessageAnswersC() = delete;

    static void Push(long answer);
    static void Clear();
    // True with the next queued answer in `answer`.
    [[nodiscard]] static bool Take(long& answer);
    static void SetHeadless(bool headless);
    static bool IsHeadless();
};

} // namespace ABL
