#pragma once
// The widget and window bases of every screen element.
//
// Decisions of this toolkit:
// - Find(id, recursive) answers this widget when the id is its own, else
//   one of its own children with the id; with `recursive` it then looks
//   through the children's children, depth first, in the order a container
//   lists them (Children). Null when none has the id. Containers list their
//   children; they need not override Find.
// - OnKeyPress(key, pressed) sees a key before the toolkit handles it: true
//   passes the key on, false consumes it. Keys are the keypad codes
//   (char16_t holds them all).
// - The screen takes no touches: OnMouseClick is never called by the
//   toolkit; it is offered for screens that answer one.
#include "uikit/GUI_Canvas.h"

#include <vector>

namespace GUI {

class WidgetC {
public:
    WidgetC() = default;
    virtual ~WidgetC() = default;
    WidgetC(const WidgetC&) = delete;
    WidgetC& operator=(const WidgetC&) = delete;

    void SetId(long id) { m_id = id; }
    long GetId() const { return m_id; }
    void SetType(long type) { m_type = type; }
    long GetType() const { return m_type; }
    void SetSize(const RectT& rect) { m_rect = rect; }
    void GetSize(RectT& rect) const { rect = m_rect; }

    virtual WidgetC* Find(long id, bool recursive);

protected:
    // The widgets this one holds, in screen order (lines, pages, the parts
    // of a line).
    virtual std::vector<WidgetC*> Children() { return {}; }

private:
    long m_id = 0;
    long m_type = 0;
    RectT m_rect;
};

class WindowC : public WidgetC {
public:
    virtual void OnShow() {}
    virtual void OnHide() {}
    virtual void OnFocusGot() {}
    virtual bool OnKeyPress(char16_t /*key*/, bool /*pressed*/) { return true; }
    virtual bool OnMouseClick(bool /*left*/, bool /*pressed*/, const PointT& /*where*/) { return true; }
};

} // namespace GUI
