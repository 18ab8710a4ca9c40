#pragma once
// What the tests of the roads screens share on top of the configuration
// screen fixture: a screen opened under a ScreenParentC that notes how it
// closed and the screen's non-empty lines (its title: ShownScreen.h).
#include "ScreenParent.h"
#include "ShownScreen.h"

#include "GblConfigScreenFixture.h"

#include <string>
#include <vector>

namespace WymTest {

class RoadScreenFixture : public GBL::TEST::ConfigScreenFixture {
protected:
    // Opens `screen` as the only child of a new parent, which owns it.
    static ScreenParentC* Open(GUI::ControllerC* screen)
    {
        auto* parent = new ScreenParentC(screen);
        OpenScreen(parent);
        return parent;
    }
    static std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        for (const std::string& line : ScreenTest::Utf8(Screen().lines)) {
            if (!line.empty()) {
                lines.push_back(line);
            }
        }
        return lines;
    }
    // Whether some line of the screen contains `text`.
    static bool Listed(const std::string& text)
    {
        for (const std::string& line : Lines()) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

} // namespace WymTest
