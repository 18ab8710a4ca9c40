#pragma once
// A parent screen for the tests of one roads screen: it holds the screen as
// its child and notes how it closed (id, code), destroying it then.
#include "uikit/GUI_AppBase.h"

#include <utility>
#include <vector>

namespace WymTest {

class ScreenParentC : public GUI::ControllerC {
public:
    explicit ScreenParentC(GUI::ControllerC* child) : m_child(child) {}
    void OnInitController() override { (void)AddController(1, m_child, true); }
    void OnActiveControllerClosed(long id, long code) override
    {
        closed.emplace_back(id, code);
        (void)DestroyController(id);
    }
    std::vector<std::pair<long, long>> closed;

private:
    GUI::ControllerC* m_child;
};

} // namespace WymTest
