#pragma once
// The framework's page that asks for a name (of a copy, of a new entry):
// one text line under the page's title.
//
// Decisions of this stand-in:
// - CONT ends the entry being typed and hands the name, without spaces at
//   either end, to the page's acceptor. An acceptor that takes it lets the
//   page close with EC_KEY_CONT; one that refuses it has told the user why
//   (a message naming the reason) and the page stays open with the name as
//   typed, to be mended.
// - SHIFT F6 closes with EC_KEY_QUIT; nothing is handed on.
// - The line takes at most the number of characters the page is made with.
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_ComboLine.h"
#include "utilkit/String.h"

#include <functional>

namespace ABL {

class NameEntryControllerC : public GUI::ControllerC {
public:
    static constexpr long PAGE_ID = 1;
    static constexpr long LINE_NAME = 1;

    // True when the name is taken; false, having said why, when refused.
    using AcceptT = std::function<bool(const StringC& name)>;

    NameEntryControllerC(unsigned short titleTok, unsigned short labelTok, long maxChars, AcceptT accept);

    // The name as the line holds it now.
    StringC GetName() const;

    void OnInitController() override;
    void OnF1Pressed() override;
    void OnSHF6Pressed() override;

private:
    unsigned short m_titleTok;
    unsigned short m_labelTok;
    long m_maxChars;
    AcceptT m_accept;
    GUI::ComboLineCtrlC* m_line = nullptr;
};

} // namespace ABL
