/*
 * Looks a widget up by id: itself, then its direct children, then deeper ones if asked, so a
 * direct child wins over an earlier child's descendant.
 */
#include "uikit/GUI_Window.h"

namespace GUI {

WidgetC* WidgetC::Find(long id, bool recursive)
{
    if (id == m_id) {
        return this;
    }
    const std::vector<WidgetC*> children = Children();
    for (WidgetC* child : children) {
        if (child->GetId() == id) {
            return child;
        }
    }
    if (recursive) {
        for (WidgetC* child : children) {
            if (WidgetC* found = child->Find(id, true)) {
                return found;
            }
        }
    }
    return nullptr;
}

} // namespace GUI
