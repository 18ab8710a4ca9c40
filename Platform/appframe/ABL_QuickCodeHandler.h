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
// - The screen decides when keys reach the handler: not while a line is
//   edited, nor a digit that the focused line takes as typing.
#include "Api/ODM_DbCodeDescriptorRef.h"

#include <array>

namespace ABL {

class SurveyModelC;

class QuickCodeHandlerC {
public:
    explicit QuickCodeHandlerC(SurveyModelC* model);

    // Reads the quick-code table of the measurement job (none without one).
    void InitQuickCoding();
    [[nodiscard]] bool IsQuickCodeEnabled() const;
    [[nodiscard]] bool SetKeyCode(char16_t key, bool& handled);

private:
    SurveyModelC* m_model;
    std::array<ODM::DbCodeDescriptorRefC, 10> m_table;
};

} // namespace ABL
