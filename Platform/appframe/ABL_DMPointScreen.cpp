#include "appframe/ABL_DMPointScreen.h"

#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"

#include <memory>

namespace ABL {

namespace {

constexpr unsigned short TOK_STORE = 6497;
constexpr unsigned short TOK_COORDINATES = 6494;

// The tab that shows a page; it owns the page until it first shows it.
class PageTabC : public GUI::ControllerC {
public:
    explicit PageTabC(GUI::BaseDialogC* page) : m_page(page) {}

    // The tab shows the title of its screen.
    StringC GetTitleStr() const override
    {
        const auto* screen = dynamic_cast<const GUI::ControllerC*>(GetParentBase());
        return screen != nullptr ? screen->GetTitleStr() : StringC();
    }

    void OnInitController() override
    {
        if (!AddDialog(1, m_page.get(), true)) {
            // a page another screen holds stays that screen's; one no one
            // holds goes with the tab
            if (m_page->GetOwner() != nullptr) {
                (void)m_page.release();
            }
            return;
        }
        (void)m_page.release(); // the tab's page now
        (void)SetActiveDialog(1, true); // added just above: never refused
    }

private:
    std::unique_ptr<GUI::BaseDialogC> m_page;
};

} // namespace

DMPointScreenC::DMPointScreenC(unsigned short titleToken) : m_page(new DMPointPageC)
{
    SetTitleTok(0, titleToken);
    (void)AddDialogPage(m_page, TOK_COORDINATES); // the first page: never refused
    SetFunctionKey(GUI::FK_F1, FKDef(0, TOK_STORE, FKDef::FLAG_ENABLED, this));
}

bool DMPointScreenC::AddDialogPage(GUI::BaseDialogC* page, unsigned short tabToken, long tabTxtApp)
{
    auto* tab = new PageTabC(page);
    if (!AddPage(tab, tabToken, tabTxtApp)) {
        delete tab;
        return false;
    }
    return true;
}

void DMPointScreenC::OnF1Pressed()
{
    GUI::BaseCtrlC* failed = nullptr;
    if (m_page->ValidateInput(failed) != GUI::InputValidationC::IV_Valid) {
        auto* line = dynamic_cast<GUI::ComboLineCtrlC*>(failed);
        // The answer is the acknowledgement: there is nothing to choose.
        (void)ShowMessage(MsgDefC(MSG_NO_VALUE, 0, line != nullptr ? line->GetTextCtrl()->GetTextStr() : StringC()));
        (void)m_page->SetFocusCtrl(failed); // the line was left already: it lets the focus go
        return;
    }
    if (!CheckPointId(m_page->GetPointId())) {
        (void)m_page->SetFocusCtrl(m_page->GetPointIdLine());
        return;
    }
    if (Store()) {
        (void)Close(GUI::EC_KEY_CONT, false); // a deriving screen may keep itself open
    }
}

} // namespace ABL
