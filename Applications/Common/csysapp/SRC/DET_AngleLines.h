#pragma once
// The angle and scale lines the localisation panels share: an angle line
// in the form the user's horizontal angle format asks for (a bearing line
// for format 3), and a scale line in its factor form (the factor itself)
// or its deviation form (the factor minus 1). Each allows an empty value;
// an empty line holds no value.
#include "uikit/GUI_ComboLine.h"

#include <optional>

namespace DET {

// Whether the user's angles are bearings (horizontal angle format 3).
[[nodiscard]] bool AnglesAreBearings();
// A new angle line; `bearingLabel` is its label for bearings, else `label`.
[[nodiscard]] GUI::ComboLineCtrlC* NewAngleLine(long id, unsigned short label, unsigned short bearingLabel,
                                                unsigned short textAppId);
// A new scale line of the form, shown only (the caller makes it editable).
[[nodiscard]] GUI::ComboLineCtrlC* NewScaleLine(long id, unsigned short label, bool factorForm,
                                                unsigned short textAppId);
// Retypes the line to the form, keeping its label, id and state; empty.
void SetScaleForm(GUI::ComboLineCtrlC& line, bool factorForm);
// The value of a value line, nothing when it is empty.
[[nodiscard]] std::optional<double> LineValue(const GUI::ComboLineCtrlC& line);
// Shows the value, or empties the line.
void ShowLineValue(GUI::ComboLineCtrlC& line, std::optional<double> value);
// A scale line's factor (its value plus 1 in the deviation form), and the
// factor shown in the line's form.
[[nodiscard]] std::optional<double> ScaleOf(const GUI::ComboLineCtrlC& line, bool factorForm);
void ShowScale(GUI::ComboLineCtrlC& line, bool factorForm, std::optional<double> factor);

// The factor that reduces a distance at ellipsoidal height h to the
// ellipsoid (a, f) at latitude phi: R / (R + h), R = sqrt(M N) the
// Gaussian mean radius of curvature there.
[[nodiscard]] double HeightScale(double a, double f, double phi, double h);

} // namespace DET
