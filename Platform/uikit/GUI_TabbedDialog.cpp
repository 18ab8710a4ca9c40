/*
 * Keeps a list of pages and the index of the one in front, once for dialogs whose pages are
 * dialogs and once for controllers whose pages are child controllers. In both, m_active is -1
 * while there are no pages, and SelectPage asks a hook that may refuse before it switches and
 * reports the change afterwards. The dialog owns its pages and activates one only while it is
 * itself shown. The controller reaches its pages by child id, not by pointer.
 */
#include "uikit/GUI_TabbedDialog.h"

#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Font.h"
#include "uikit/GUI_Keys.h"

#include <algorithm>

namespace GUI {

// A tab is as wide as its text plus one character cell, half of it on either side, and is cut off
// at the right edge of the area. The clip is narrowed to each tab in turn, so that a long text
// can't run past it.
int PaintTabRow(CanvasC& canvas, const RectT& area, const std::vector<StringC>& tabs, int active)
{
    const int height = CanvasC::LineHeight() + 2;
    int x = area.left;
    const RectT clip = canvas.GetClip();
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        const int width = CanvasC::TextWidth(tabs[i].View()) + static_cast<int>(FontC::WIDTH);
        const RectT tab{x, area.top, std::min(x + width, area.right), area.top + height};
        const bool selected = static_cast<int>(i) == active;
        if (selected) {
            canvas.FillRect(tab, CanvasC::BLACK);
        } else {
            canvas.FrameRect(tab, CanvasC::BLACK);
        }
        canvas.SetClip(clip.Intersect(tab));
        canvas.Text(x + static_cast<int>(FontC::WIDTH) / 2, area.top + 1, tabs[i].View(),
                    selected ? CanvasC::WHITE : CanvasC::BLACK);
        canvas.SetClip(clip);
        x += width + 1;
    }
    // The line lies on the last pixel row of the tabs and the answer adds one row below it: with a
    // line height of 16 the tabs take 18 rows, the line is at top + 17 and the page starts at top
    // + 19.
    canvas.Line({area.left, area.top + height - 1}, {area.right - 1, area.top + height - 1}, CanvasC::BLACK);
    return height + 1;
}

TabbedDialogC::~TabbedDialogC()
{
    // The link to the parent is cut before the delete, so that a page being destroyed can't reach
    // this half-destroyed dialog through it.
    for (const PageT& page : m_pages) {
        page.dialog->m_tabbedParent = nullptr;
        delete page.dialog;
    }
}

bool TabbedDialogC::AddPage(BaseDialogC* page, unsigned short tabToken)
{
    if (page == nullptr || page == this || page->m_owner != nullptr || page->m_tabbedParent != nullptr) {
        return false;
    }
    // Id 0 counts as no id, so several pages may have it. A refused page stays the caller's.
    int index = 0;
    if (page->GetId() != 0 && GetDialogForId(page->GetId(), index) != nullptr) {
        return false;
    }
    page->m_tabbedParent = this;
    m_pages.push_back({page, tabToken});
    // The first page comes to the front without SelectPage, so OnPreSelectTab and OnTabChange
    // don't run for it.
    if (m_active < 0) {
        m_active = 0;
        if (IsShown()) {
            page->Activate();
        }
    }
    DesktopC::Instance()->UpdateFunctionKeys();
    return true;
}

BaseDialogC* TabbedDialogC::RemovePage(int index)
{
    BaseDialogC* page = GetDialogAtTabIndex(index);
    if (page == nullptr) {
        return nullptr;
    }
    page->Deactivate();
    page->m_tabbedParent = nullptr;
    m_pages.erase(m_pages.begin() + index);
    // Removing the only page gives 0 - 1 = -1, the value for no page.
    if (m_active >= GetPageCount()) {
        m_active = GetPageCount() - 1;
    }
    if (index <= m_active && IsShown()) {
        if (BaseDialogC* shown = GetShownPage()) {
            shown->Activate();
        }
    }
    DesktopC::Instance()->UpdateFunctionKeys();
    return page;
}

bool TabbedDialogC::DestroyPage(int index)
{
    BaseDialogC* page = RemovePage(index);
    delete page;
    return page != nullptr;
}

bool TabbedDialogC::SelectPage(int index)
{
    if (index < 0 || index >= GetPageCount()) {
        return false;
    }
    if (index == m_active) {
        return true;
    }
    const int previous = m_active;
    // A true from the hook doesn't settle the change yet: the focused line of the old page may
    // still refuse to give up the focus below. Work that relies on the change belongs in
    // OnTabChange.
    if (!OnPreSelectTab(static_cast<unsigned char>(index), static_cast<unsigned char>(previous))) {
        return false;
    }
    if (BaseDialogC* old = GetShownPage()) {
        if (!old->GetFocusCtrl() || old->GetFocusCtrl()->LeaveFocus()) {
            old->Deactivate();
        } else {
            return false; // an entry on the page was refused
        }
    }
    m_active = index;
    if (IsShown()) {
        GetShownPage()->Activate();
    }
    OnTabChange(static_cast<unsigned char>(index), static_cast<unsigned char>(previous));
    DesktopC::Instance()->UpdateFunctionKeys();
    return true;
}

BaseDialogC* TabbedDialogC::GetDialogAtTabIndex(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<std::size_t>(index)].dialog : nullptr;
}

BaseDialogC* TabbedDialogC::GetDialogForId(long id, int& index) const
{
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        if (m_pages[i].dialog->GetId() == id) {
            index = static_cast<int>(i);
            return m_pages[i].dialog;
        }
    }
    return nullptr;
}

InputValidationC::ResultT TabbedDialogC::ValidateInput(BaseCtrlC*& failed)
{
    int page = -1;
    return validatePages(failed, page);
}

InputValidationC::ResultT TabbedDialogC::validatePages(BaseCtrlC*& failed, int& page)
{
    // Stops at the first failure and names that page in `page`, which is left as it was when all
    // pages are valid.
    for (int i = 0; i < GetPageCount(); ++i) {
        const InputValidationC::ResultT result = GetDialogAtTabIndex(i)->ValidateInput(failed);
        if (result != InputValidationC::IV_Valid) {
            page = i;
            (void)SelectPage(i); // shown when it can be; the result reports the failure either way
            return result;
        }
    }
    return InputValidationC::IV_Valid;
}

bool TabbedDialogC::ValidatePages()
{
    BaseCtrlC* failed = nullptr;
    int page = -1;
    if (validatePages(failed, page) == InputValidationC::IV_Valid) {
        return true;
    }
    // The refusing page's line, also when the page could not be shown: the
    // focus then waits on that page for the user's change of tab.
    if (failed != nullptr) {
        (void)GetDialogAtTabIndex(page)->SetFocusCtrl(failed); // a line that takes no focus keeps it where it was
    }
    return false;
}

void TabbedDialogC::UpdateData()
{
    for (const PageT& page : m_pages) {
        page.dialog->UpdateData();
    }
}

void TabbedDialogC::RefreshControls()
{
    for (const PageT& page : m_pages) {
        page.dialog->RefreshControls();
    }
    BaseDialogC::RefreshControls();
}

std::vector<WidgetC*> TabbedDialogC::Children()
{
    std::vector<WidgetC*> children;
    for (const PageT& page : m_pages) {
        children.push_back(page.dialog);
    }
    return children;
}

void TabbedDialogC::Paint(CanvasC& canvas, const RectT& body)
{
    std::vector<StringC> tabs;
    for (const PageT& page : m_pages) {
        tabs.push_back(page.token == TAB_OWN_TITLE ? page.dialog->GetTitleStr()
                                                   : StringC(GetTxtApplicationId(), page.token));
    }
    const int rowHeight = PaintTabRow(canvas, body, tabs, m_active);
    if (BaseDialogC* page = GetShownPage()) {
        RectT area = body;
        area.top += rowHeight;
        const RectT clip = canvas.GetClip();
        canvas.SetClip(clip.Intersect(area));
        page->Paint(canvas, area);
        canvas.SetClip(clip);
    }
}

bool TabbedDialogC::DefaultKey(char16_t key)
{
    if (BaseDialogC* page = GetShownPage(); page != nullptr && page->HandleKey(key)) {
        return true;
    }
    // The key counts as used even when SelectPage refuses: on tab 0 cursor left asks for -1,
    // nothing changes and the base class doesn't see the key.
    if (key == KEY_CURSOR_LEFT || key == KEY_CURSOR_RIGHT) {
        (void)SelectPage(m_active + (key == KEY_CURSOR_RIGHT ? 1 : -1)); // at the first or last tab the key does nothing
        return true;
    }
    return BaseDialogC::DefaultKey(key);
}

void TabbedDialogC::OnShown(bool shown)
{
    // AddPage and SelectPage don't activate a page while this dialog is hidden; that is made up
    // for here when it appears.
    if (BaseDialogC* page = GetShownPage()) {
        if (shown) {
            page->Activate();
        } else {
            page->Deactivate();
        }
    }
}

bool TabbedControllerC::AddPage(ControllerC* page, unsigned short tabToken, long tabTxtApp)
{
    // The number is used up only when the child is accepted. It isn't a tab position: once the
    // first of three pages is removed, ids 2 and 3 stand at indexes 0 and 1.
    const long id = m_nextId;
    if (page == nullptr || !AddController(id, page, false)) {
        return false;
    }
    ++m_nextId;
    page->SetRunInTabbedDialog();
    m_pages.push_back({id, tabToken, tabTxtApp});
    if (m_active < 0) {
        m_active = 0;
        (void)SetActiveController(id, true); // added just above
        page->OnTabActivated();
    }
    DesktopC::Instance()->Invalidate();
    return true;
}

bool TabbedControllerC::RemovePage(int index)
{
    if (index < 0 || index >= GetPageCount()) {
        return false;
    }
    const bool wasActive = index == m_active;
    (void)DestroyController(m_pages[static_cast<std::size_t>(index)].id); // a page destroyed inside its own Close is gone already
    m_pages.erase(m_pages.begin() + index);
    // Keeps the same page in front when an earlier one goes: with tab 2 active, removing tab 0
    // makes it 1. When the active tab goes, the next one moves into its place, or the one before
    // if it was the last; without pages this gives -1.
    if (m_active > index || m_active >= GetPageCount()) {
        --m_active;
    }
    if (wasActive && m_active >= 0) {
        (void)SetActiveController(m_pages[static_cast<std::size_t>(m_active)].id, true); // a page that stays in the list: never refused
        GetPage(m_active)->OnTabActivated();
    }
    DesktopC::Instance()->Invalidate();
    return true;
}

ControllerC* TabbedControllerC::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? GetController(m_pages[static_cast<std::size_t>(index)].id) : nullptr;
}

bool TabbedControllerC::IsPageActive(const ControllerC* page) const
{
    // Without the null test a null page would count as active whenever GetPage finds no active
    // page.
    return page != nullptr && page == GetPage(m_active);
}

bool TabbedControllerC::SelectPage(int index)
{
    ControllerC* page = GetPage(index);
    if (page == nullptr) {
        return false;
    }
    if (index == m_active) {
        return true;
    }
    ControllerC* previous = GetPage(m_active);
    if (!OnPreSelectTab(page, previous)) {
        return false;
    }
    const int old = m_active;
    // The previous page is told while m_active still names it and the new one after the switch, so
    // IsPageActive is true for each inside its own call.
    if (previous != nullptr) {
        previous->OnTabDeactivated();
    }
    m_active = index;
    (void)SetActiveController(m_pages[static_cast<std::size_t>(index)].id, true); // the page exists (GetPage above): never refused
    page->OnTabActivated();
    OnTabChange(static_cast<unsigned char>(index), static_cast<unsigned char>(old < 0 ? 0 : old));
    OnPostSelectTab(page, previous);
    return true;
}

std::vector<StringC> TabbedControllerC::GetTabTexts() const
{
    std::vector<StringC> texts;
    for (const PageT& page : m_pages) {
        // OWN_TEXTS has to be replaced before the cast, which would turn -1 into 65535.
        const long app = page.txtApp == OWN_TEXTS ? GetTxtApplicationId() : page.txtApp;
        texts.push_back(StringC(static_cast<unsigned short>(app), page.token));
    }
    return texts;
}

void TabbedControllerC::OnActiveControllerClosed(long id, long code)
{
    // Only a child that is no page, closing while there is an active page to go back to, is
    // handled here; the rest is left to the base class.
    const bool page = std::any_of(m_pages.begin(), m_pages.end(), [id](const PageT& p) { return p.id == id; });
    if (page || GetPage(m_active) == nullptr) {
        ControllerC::OnActiveControllerClosed(id, code);
        return;
    }
    (void)DestroyController(id); // a child destroyed inside its own Close is gone already
    // The page exists (GetPage above): never refused; shown when this controller shows its chain again.
    (void)SetActiveController(m_pages[static_cast<std::size_t>(m_active)].id, false);
}

bool TabbedControllerC::StepTab(int direction)
{
    // There is no wrap: a step past either end gives an index without a page, and the answer is
    // false.
    return SelectPage(m_active + direction);
}

} // namespace GUI
