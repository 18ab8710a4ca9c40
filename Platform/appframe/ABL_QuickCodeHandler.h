#pragma once
// Quick coding on a measuring screen: a digit key picks the code of the
// job's quick-code table and puts it in the survey model, for the screen to
// act on (its quick-code subject).
//
// Decisions of this stand-in:
// - The quick-code table is the measurement job's codes whose shortcut is
//   a single digit (the shortcut numbers 0 to 9), read by InitQuickCoding;
//   of two codes with one digit the older (smaller unique id) is taken.
//   Quick coding is enabled while the table holds a code.
// - SetKeyCode takes a digit of the table: the code becomes the model's
//   quick-code descriptor and, a point code (any use but the line and area
//   codes, 4 and 5), the model's point code as well, its attributes at
//   their defaults, so that the point measured next is stored with it.
//   Answered true, `handled` false (the key is used up). Any other key is
//   not taken: false, `handled` left as the caller preset it.
// - The quick-code store subject is the switch of the measurement: it
//   tells 1 when the screen is ready for the next point and 0 while a point
//   is occupied or waits to be stored. Quick coding is off from 0 to the
//   next 1 (a digit then passes on, as typing or nothing): the point being
//   measured is coded on its code page. It is on until the first news.
// - The measuring dialogs hand their key presses to TakeKey, which passes a
//   key on while quick coding is off, a line is being edited, the key is
//   released, or the focused line of the shown page takes the key as typing
//   (an editable line's digits). A key the handler takes is used up:
//   `taken` is set for the dialog to tell its quick-code subject
//   (EV_QUICK_CODE_TAKEN).
// - ApplyQuickCode is what the measuring screens do when their dialog's
//   quick-code subject tells them: a line code (4) or an area code (5)
//   becomes the last line or area code of the temporary code configuration,
//   the framework's command 39 or 40 opens its line or area (a refusal told
//   in its box) and the model's quick-code descriptor is cleared; a point
//   code (2 or 3) answers true, and the screen measures and stores as its
//   F1 does. Any other use, or no descriptor, does nothing.
#include "Api/ODM_DbCodeDescriptorRef.h"

#include <array>

namespace GUI {
class BaseDialogC;
}

namespace OBS {
class SubjectC;
}

namespace ABL {

class SurveyModelC;

class QuickCodeHandlerC {
public:
    explicit QuickCodeHandlerC(SurveyModelC* model);

    // Reads the quick-code table of the measurement job (none without one).
    void InitQuickCoding();
    [[nodiscard]] bool IsQuickCodeEnabled() const;
    [[nodiscard]] bool SetKeyCode(char16_t key, bool& handled);
    // What the dialog's OnKeyPress answers for the key (true: passed on).
    [[nodiscard]] bool TakeKey(const GUI::BaseDialogC* shownPage, char16_t key, bool pressed, bool& taken);

    // True when the screen is to measure with the model's point code.
    [[nodiscard]] static bool ApplyQuickCode(SurveyModelC& model);
    // The measurement's news: EV_READY_FOR_POINT, EV_MEASURING_POINT.
    [[nodiscard]] static OBS::SubjectC* GetQuickCodeStoreSubject();
    static constexpr unsigned short EV_MEASURING_POINT = 0;
    static constexpr unsigned short EV_READY_FOR_POINT = 1;
    // What a measuring dialog tells its quick-code subject of a key taken.
    static constexpr unsigned short EV_QUICK_CODE_TAKEN = 0;

private:
    SurveyModelC* m_model;
    std::array<ODM::DbCodeDescriptorRefC, 10> m_table;
};

} // namespace ABL
