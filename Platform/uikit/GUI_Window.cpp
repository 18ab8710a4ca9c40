#include "uikit/GUI_Window.h"

namespace GUI {

WidgetC* WidgetC::Find(long id, bool /*recursive*/)
{
    return id == m_id ? this : nullptr;
}

} // namespace GUI
