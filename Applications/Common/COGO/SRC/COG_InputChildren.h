#pragma once
// The auxiliary screens of the calculation input pages: the inverse (5000),
// the last inverse list (5001) and the value editor (5004) by their
// controller ids, and the measuring screen F5 opens: the survey base's
// screen (controller 114), reached by its number, as the page's child
// 5005. It measures one point and closes; the page takes the point's id.
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_FunctionKey.h"
#include "utilkit/String.h"

namespace ABL {
class SurveyModelC;
}

namespace COG {

class CogoModelC;
class ConfigModelC;
class InverseModelC;

constexpr long MEASURING_ID = 5005;

// The page's child `id`, made from its controller id and added when it
// has none; null when it cannot be made.
GUI::ControllerC* OpenInputChild(GUI::ControllerC& page, long id);

// F5 of an input page: "MEAS", enabled as asked; no key on a reference
// receiver (command 955 answering 1).
[[nodiscard]] FKDef MeasuringKey(bool enabled, GUI::FunctionKeyI* receiver);

// Makes the measuring screen child 5005 of `page` when it has none (its
// survey modifier: bit 0x2 set, 0x1 as the settings' survey option says,
// 0x4, 0x8 and 0x10 cleared), asks it for a new point (its SHIFT+F1) and
// makes it the active child, shown with its own keys alone (those of the
// page and of the calculation are off the bar while it is up). Its model,
// or null when no screen 114 with a survey model can be made.
ABL::SurveyModelC* OpenMeasuring(GUI::ControllerC& page, const ConfigModelC* config);

// After the inverse (5000) closed: when the settings were changed on it,
// the calculation takes them and their change mark is cleared; true then
// (the page is laid out again for them).
[[nodiscard]] bool TakeChangedSettings(const InverseModelC& inverse, CogoModelC& calculation);

// The id of the point the measuring screen measured, when it closed with
// `code` other than 2 (back); empty otherwise.
[[nodiscard]] StringC MeasuredPointId(const ABL::SurveyModelC* model, long code);

} // namespace COG
