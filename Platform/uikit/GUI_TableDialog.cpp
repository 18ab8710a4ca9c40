/*
 * Two dialogs: one gives its whole body to a single list it owns, the other draws numbered items
 * and moves a selection over them. In the menu the cursor keys go through Move, digits and ENTER
 * through Choose, which ends in OnSelectionDone and, in its base form, a notice to the subject.
 * They share m_selected, an index and not an item id, and Paint shifts m_first to keep it in view.
 */
#include "uikit/GUI_TableDialog.h"

#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Keys.h"

#include <string>

namespace GUI {

TableDialogC::~TableDialogC()
{
    // Release needs the list alive; the unique_ptr deletes it only after this body.
    if (m_list) {
        Release(m_list.get());
    }
}

bool TableDialogC::AddTable(ListMultiColCtrlC* list)
{
    if (list == nullptr || m_list || list->IsAdded()) {
        return false;
    }
    // From here on the dialog owns the list; after a refusal above it stays the caller's. m_list
    // is set before Adopt because Children and FocusOrder answer from it.
    m_list.reset(list);
    if (list->GetCtrlState() < BaseCtrlC::CS_Selectable) {
        (void)list->SetCtrlState(BaseCtrlC::CS_Selectable); // a valid state: never refused
    }
    Adopt(list);
    DesktopC::Instance()->Invalidate();
    return true;
}

std::vector<WidgetC*> TableDialogC::Children()
{
    if (m_list) {
        return {m_list.get()};
    }
    return {};
}

std::vector<BaseCtrlC*> TableDialogC::FocusOrder() const
{
    return m_list ? std::vector<BaseCtrlC*>{m_list.get()} : std::vector<BaseCtrlC*>{};
}

void TableDialogC::Paint(CanvasC& canvas, const RectT& body)
{
    if (m_list && !m_list->IsInvisible()) {
        m_list->Paint(canvas, body, GetFocusCtrl() == m_list.get());
    }
}

bool MenuDialogC::AddItemTok(unsigned short token, unsigned short appId, long itemId)
{
    for (const ItemT& item : m_items) {
        if (item.id == itemId) {
            return false;
        }
    }
    m_items.push_back({token, appId, itemId, true});
    // Moves off an item that can't be chosen: with an empty item first, the selection goes from 0
    // to 1 when a real item is added after it.
    if (!m_items[m_selected].Choosable()) {
        Move(1);
    }
    DesktopC::Instance()->Invalidate();
    return true;
}

unsigned short MenuDialogC::GetSelected() const
{
    return m_selected < m_items.size() ? static_cast<unsigned short>(m_items[m_selected].id) : 0xFFFF;
}

bool MenuDialogC::SetSelected(long itemId)
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id == itemId && m_items[i].Choosable()) {
            m_selected = i;
            DesktopC::Instance()->Invalidate();
            return true;
        }
    }
    return false;
}

bool MenuDialogC::EnableMenuItem(long itemId)
{
    for (ItemT& item : m_items) {
        if (item.id == itemId) {
            item.enabled = true;
            DesktopC::Instance()->Invalidate();
            return true;
        }
    }
    return false;
}

bool MenuDialogC::DisableMenuItem(long itemId)
{
    for (ItemT& item : m_items) {
        if (item.id == itemId) {
            item.enabled = false;
            // Looks below first, then above: if the last of three enabled items is selected and
            // disabled, the second takes over. With none left the selection stays, and Choose
            // refuses it.
            if (GetSelected() == itemId && !Move(1)) {
                Move(-1);
            }
            DesktopC::Instance()->Invalidate();
            return true;
        }
    }
    return false;
}

bool MenuDialogC::Move(int direction)
{
    for (std::size_t i = m_selected;;) {
        // Tested before the step, so i stays inside the list, i - 1 can't wrap below 0 and an
        // empty list answers false.
        if ((direction < 0 && i == 0) || (direction > 0 && i + 1 >= m_items.size())) {
            return false;
        }
        i = direction < 0 ? i - 1 : i + 1;
        if (m_items[i].Choosable()) {
            m_selected = i;
            DesktopC::Instance()->Invalidate();
            return true;
        }
    }
}

bool MenuDialogC::Choose(std::size_t index)
{
    if (index >= m_items.size() || !m_items[index].Choosable()) {
        return false;
    }
    // Set before OnSelectionDone, which reads the choice through GetSelected.
    m_selected = index;
    DesktopC::Instance()->Invalidate();
    OnSelectionDone();
    return true;
}

void MenuDialogC::OnSelectionDone()
{
    m_subject.Notify(EV_CHOSEN, static_cast<unsigned long>(GetSelected()));
}

bool MenuDialogC::DefaultKey(char16_t key)
{
    switch (key) {
    case KEY_CURSOR_UP: Move(-1); return true;
    case KEY_CURSOR_DOWN: Move(1); return true;
    case KEY_ENTER: Choose(m_selected); return true;
    default: break;
    }
    const char16_t typed = TypedCharacter(key);
    // The digit counts empty items too: '3' is index 2. It is consumed even when Choose refuses.
    if (typed >= u'1' && typed <= u'9') {
        Choose(static_cast<std::size_t>(typed - u'1'));
        return true;
    }
    return false;
}

void MenuDialogC::Paint(CanvasC& canvas, const RectT& body)
{
    const int lineHeight = CanvasC::LineHeight();
    const std::size_t visible = static_cast<std::size_t>(body.Height() / lineHeight);
    // Scrolls only as far as needed: with 5 visible lines and m_first at 0, selecting index 6
    // gives 6 - 5 + 1 = 2, so items 2 to 6 show.
    if (m_selected < m_first) {
        m_first = m_selected;
    } else if (m_selected >= m_first + visible) {
        m_first = m_selected - visible + 1;
    }
    int y = body.top;
    for (std::size_t i = m_first; i < m_items.size() && i < m_first + visible; ++i) {
        const ItemT& item = m_items[i];
        const bool selected = i == m_selected && item.Choosable();
        if (selected) {
            canvas.FillRect({body.left, y, body.right, y + lineHeight}, CanvasC::BLACK);
        }
        const uint32_t color = selected ? CanvasC::WHITE : item.enabled ? CanvasC::BLACK : CanvasC::GRAY;
        if (item.token != UTL::TextTableC::NO_TEXT) {
            // The number follows the index in the whole list, not the line on the screen. From the
            // tenth item on it is blank, as one digit can't choose it.
            std::u16string number = i < 9 ? std::u16string(1, static_cast<char16_t>(u'1' + i)) : std::u16string(u" ");
            canvas.Text(body.left + 2, y, number, color);
            canvas.Text(body.left + 2 + 2 * CanvasC::TextWidth(u" "), y, StringC(item.appId, item.token).View(), color);
        }
        y += lineHeight;
    }
}

} // namespace GUI
