#pragma once
// Reading the survey base's status screens as the user sees them: open a
// screen by its command or controller id on the presentation loop bound to
// the test's thread, and read what a labelled line shows.
#include "appframe/ABL_FactoryContainer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_PresentationLoop.h"
#include "utilkit/String.h"
#include "utilkit/UTL_Format.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>

namespace GBL::TEST {

// The text of a shared text token, as UTF-8.
inline std::string tokenText(unsigned short token)
{
    return UTL::NarrowToUtf8(StringC(0, token).View());
}

// Runs command `id` and answers the controller of the application it made
// active; null when it did not run.
inline GUI::ControllerC* openCommand(long id)
{
    if (!ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(id)) {
        return nullptr;
    }
    GUI::PresentationLoopC::ProcessPending();
    auto* app = dynamic_cast<GUI::SingleControllerAppC*>(GUI::AppMgntC::Instance()->GetActiveApp());
    return app != nullptr ? app->GetSingleController() : nullptr;
}

// Shows controller `id` of the controller container alone in an application
// of its own, as a screen that opens it does; answers it.
inline GUI::ControllerC* openController(long id)
{
    GUI::ControllerC* controller = ABL::ControllerFactoryContainerC::Instance()->CreateController(id);
    if (controller == nullptr) {
        return nullptr;
    }
    auto* app = new GUI::SingleControllerAppC;
    if (!app->SetController(controller)) {
        delete controller;
        delete app;
        return nullptr;
    }
    if (!GUI::AppMgntC::Instance()->SetActiveApp(app)) {
        delete app;
        return nullptr;
    }
    GUI::PresentationLoopC::ProcessPending();
    return controller;
}

// What the shown line labelled `token` shows after its colon; none when no
// body row carries the label (cut to the width before the colon, as the
// screen cuts it). `nth` counts rows of the same label from 0.
inline std::optional<std::string> shownValue(unsigned short token, int nth = 0)
{
    const std::string label = tokenText(token);
    for (const std::u16string& row16 : GUI::DesktopC::Instance()->GetScreenText().lines) {
        const std::string row = UTL::NarrowToUtf8(row16);
        const std::size_t colon = row.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        std::string shownLabel = row.substr(0, colon);
        while (!shownLabel.empty() && shownLabel.back() == ' ') {
            shownLabel.pop_back();
        }
        if (shownLabel.empty() || label.rfind(shownLabel, 0) != 0 || nth-- > 0) {
            continue;
        }
        std::size_t at = colon + 1;
        while (at < row.size() && row[at] == ' ') {
            ++at;
        }
        return row.substr(at);
    }
    return std::nullopt;
}

inline std::string screenDump()
{
    return GUI::DesktopC::Instance()->GetScreenText().Dump();
}

// What the shown screen says: its text and the labels of all twelve soft keys.
inline std::string shownTexts()
{
    GUI::DesktopC& desktop = *GUI::DesktopC::Instance();
    std::string texts = desktop.GetScreenText().Dump();
    for (int key = 0; key < 12; ++key) {
        if (const FKDef* definition = desktop.FKDefinitionGet(key)) {
            texts += "key " + std::to_string(key) + ": " + UTL::NarrowToUtf8(definition->GetLabel().View()) + "\n";
        }
    }
    return texts;
}

// Whether a text holds the stand-in of a text missing from the text tables
// ("[<application>:<token>]").
inline bool showsMissingText(const std::string& texts)
{
    static const std::regex missing(R"(\[\d+:\d+\])");
    return std::regex_search(texts, missing);
}

} // namespace GBL::TEST
