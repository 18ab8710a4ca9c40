#include "appframe/ABL_NameEntryPage.h"

#include "appframe/ABL_ConfigScreenKeys.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_EditCtrl.h"

#include <utility>

namespace ABL {

NameEntryControllerC::NameEntryControllerC(unsigned short titleTok, unsigned short labelTok, long maxChars,
                                           AcceptT accept)
    : m_titleTok(titleTok), m_labelTok(labelTok), m_maxChars(maxChars), m_accept(std::move(accept))
{
    SetFunctionKey(GUI::FK_F1, FKDef(0, TOK_CONT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF6, FKDef(0, TOK_QUIT, FKDef::FLAG_ENABLED, this));
}

StringC NameEntryControllerC::GetName() const
{
    const auto* input = m_line != nullptr ? dynamic_cast<const GUI::EditStringCtrlC*>(m_line->GetInputCtrl()) : nullptr;
    return input != nullptr ? input->GetValueStr() : StringC();
}

void NameEntryControllerC::OnInitController()
{
    auto* page = new GUI::StandardDialogC;
    page->SetTitleTok(m_titleTok);
    m_line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String);
    m_line->SetId(LINE_NAME);
    m_line->SetTextTok(m_labelTok);
    if (auto* input = dynamic_cast<GUI::EditStringCtrlC*>(m_line->GetInputCtrl())) {
        input->SetCharsCountMax(m_maxChars);
    }
    (void)page->AddCtrl(m_line); // a new line: never refused
    (void)AddDialog(PAGE_ID, page); // the controller's only page: never refused
    (void)SetActiveDialog(PAGE_ID, true); // added just above
}

void NameEntryControllerC::OnF1Pressed()
{
    StringC name = GetName();
    name.Trim();
    if (!m_accept(name)) {
        return; // the acceptor said why; the name stays to be mended
    }
    (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
}

void NameEntryControllerC::OnSHF6Pressed()
{
    (void)Close(GUI::EC_KEY_QUIT, false); // refused only when closed already
}

} // namespace ABL
