#pragma once
// A headless screen for the toolkit's tests: the presentation loop bound to
// the test's thread with the manual clock, an empty desktop, and helpers to
// press keys and read the screen.
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Config.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_FunctionKey.h"
#include "uikit/GUI_Keys.h"
#include "uikit/GUI_PresentationLoop.h"

#include "obs/OBS_Observer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace ScreenTest {

// Keys into the bound presentation loop, each batch handled before it
// returns; a fixture that binds the loop itself takes these as a base.
struct Keys {
    static void Press(std::initializer_list<uint16_t> keys)
    {
        for (uint16_t key : keys) {
            GUI::PresentationLoopC::PostKey(key);
        }
        GUI::PresentationLoopC::ProcessPending();
    }
    static void Type(const char* text)
    {
        for (const char* c = text; *c != '\0'; ++c) {
            GUI::PresentationLoopC::PostKey(static_cast<uint16_t>(*c));
        }
        GUI::PresentationLoopC::ProcessPending();
    }
};

class HeadlessScreen : public ::testing::Test, protected Keys {
protected:
    void SetUp() override
    {
        GUI::PresentationLoopC::Bind(GUI::PresentationLoopC::ClockT::Manual);
        GUI::DesktopC::Instance()->Reset();
    }
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        GUI::PresentationLoopC::Unbind();
        GUI::DesktopC::Instance()->Reset();
        GUI::ConfigC::SetUnitDistance(0);
        GUI::ConfigC::SetFormatAngleHoriz(0);
    }

    static GUI::ScreenTextT Screen() { return GUI::DesktopC::Instance()->GetScreenText(); }
};

// Text as UTF-8, for readable failures.
inline std::string Utf8(std::u16string_view text)
{
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

inline std::vector<std::string> Utf8(const std::vector<std::u16string>& lines)
{
    std::vector<std::string> out;
    for (const auto& line : lines) {
        out.push_back(Utf8(line));
    }
    return out;
}

// Whether a line of the screen shown now holds `text`.
inline bool ScreenShows(const std::string& text)
{
    for (const std::string& line : Utf8(GUI::DesktopC::Instance()->GetScreenText().lines)) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The digit key of the shown menu's line that holds `text` (the last such
// line), or 0 when no line does.
inline uint16_t MenuLineKey(const std::string& text)
{
    const std::vector<std::string> rows = Utf8(GUI::DesktopC::Instance()->GetScreenText().lines);
    for (std::size_t i = rows.size(); i-- > 0;) {
        if (rows[i].find(text) != std::string::npos) {
            return static_cast<uint16_t>('1' + i);
        }
    }
    return 0;
}

// Records the notifications of one subject.
struct EventLog : OBS::CommandC {
    struct EventT {
        unsigned short event;
        unsigned long param;
        bool operator==(const EventT&) const = default;
    };
    EventLog() : observer(&EventLog::OnEvent, this) {}
    explicit EventLog(OBS::SubjectC* subject) : EventLog() { observer.Attach(subject); }
    void OnEvent(unsigned short event, unsigned long param) { events.push_back({event, param}); }
    std::size_t Count(unsigned short event) const
    {
        std::size_t n = 0;
        for (const EventT& e : events) {
            n += e.event == event ? 1 : 0;
        }
        return n;
    }
    std::vector<EventT> events;
    OBS::ObserverC observer;
};

// Records which soft key reached which handler.
struct KeyRecorder : GUI::FunctionKeyI {
    void OnF1Pressed() override { keys.push_back("F1"); }
    void OnF2Pressed() override { keys.push_back("F2"); }
    void OnF3Pressed() override { keys.push_back("F3"); }
    void OnF4Pressed() override { keys.push_back("F4"); }
    void OnF5Pressed() override { keys.push_back("F5"); }
    void OnF6Pressed() override { keys.push_back("F6"); }
    void OnSHF1Pressed() override { keys.push_back("SHF1"); }
    void OnSHF2Pressed() override { keys.push_back("SHF2"); }
    void OnSHF3Pressed() override { keys.push_back("SHF3"); }
    void OnSHF4Pressed() override { keys.push_back("SHF4"); }
    void OnSHF5Pressed() override { keys.push_back("SHF5"); }
    void OnSHF6Pressed() override { keys.push_back("SHF6"); }
    std::vector<std::string> keys;
};

} // namespace ScreenTest
