/*
 * Builds the entry lines for angles and scale factors, moves values in and out of them, and
 * computes the reduction factor for a height. An angle line gets its type when it is made, from
 * the user's horizontal angle format. A scale line can change form later, so ShowScale and ScaleOf
 * have to be told the form SetScaleForm last gave it. Both go through ShowLineValue and LineValue,
 * where an empty input stands for no value.
 */
#include "DET_AngleLines.h"

#include "uikit/GUI_Config.h"
#include "uikit/GUI_EditCtrl.h"

#include <cmath>

namespace DET {

namespace {

constexpr long BEARING_FORMAT = 3;
// Factor form: 7 decimals within +-10; deviation form: a fraction of 4
// decimals within +-0.9999999999.
constexpr long FACTOR_DECIMALS = 7;
constexpr double FACTOR_LIMIT = 10;
constexpr long DEVIATION_DECIMALS = 4;
constexpr double DEVIATION_LIMIT = 0.9999999999;

} // namespace

bool AnglesAreBearings() { return GUI::ConfigC::GetFormatAngleHoriz() == BEARING_FORMAT; }

GUI::ComboLineCtrlC* NewAngleLine(long id, unsigned short label, unsigned short bearingLabel,
                                  unsigned short textAppId)
{
    // Read once, so that the control type and the label follow the same format.
    const bool bearings = AnglesAreBearings();
    auto* line = new GUI::ComboLineCtrlC(bearings ? GUI::ComboLineCtrlC::IC_Bearing : GUI::ComboLineCtrlC::IC_Angle);
    line->SetId(id);
    line->SetTextTok(bearings ? bearingLabel : label, textAppId);
    line->SetEmptyAllowed(true);
    return line;
}

GUI::ComboLineCtrlC* NewScaleLine(long id, unsigned short label, bool factorForm, unsigned short textAppId)
{
    auto* line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_Float);
    line->SetId(id);
    line->SetTextTok(label, textAppId);
    SetScaleForm(*line, factorForm);
    (void)line->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable);
    return line;
}

void SetScaleForm(GUI::ComboLineCtrlC& line, bool factorForm)
{
    auto* input = new GUI::EditValueCtrlC(factorForm ? GUI::EditValueCtrlC::Q_Float : GUI::EditValueCtrlC::Q_Fraction);
    input->SetDecimalPlaces(factorForm ? FACTOR_DECIMALS : DEVIATION_DECIMALS);
    const double limit = factorForm ? FACTOR_LIMIT : DEVIATION_LIMIT;
    input->SetRangeStd(-limit, limit);
    (void)line.SetInputCtrl(input); // not null
    line.SetEmptyAllowed(true);
}

std::optional<double> LineValue(const GUI::ComboLineCtrlC& line)
{
    const GUI::EditValueCtrlC* input = line.GetValueInputCtrl();
    if (input == nullptr || input->IsEmpty()) {
        return std::nullopt;
    }
    return input->GetValueStd();
}

void ShowLineValue(GUI::ComboLineCtrlC& line, std::optional<double> value)
{
    GUI::EditValueCtrlC* input = line.GetValueInputCtrl();
    if (input == nullptr) {
        return;
    }
    if (value.has_value()) {
        input->SetValueStd(*value);
    } else {
        input->SetEmpty();
    }
}

std::optional<double> ScaleOf(const GUI::ComboLineCtrlC& line, bool factorForm)
{
    const std::optional<double> value = LineValue(line);
    if (!value.has_value()) {
        return std::nullopt;
    }
    // In the deviation form an entry of -0.0004 gives the factor 0.9996; ShowScale takes the 1 off
    // again.
    return factorForm ? *value : *value + 1;
}

void ShowScale(GUI::ComboLineCtrlC& line, bool factorForm, std::optional<double> factor)
{
    ShowLineValue(line, factor.has_value() ? std::optional<double>(factorForm ? *factor : *factor - 1) : std::nullopt);
}

double HeightScale(double a, double f, double phi, double h)
{
    const double e2 = 2 * f - f * f;
    const double ep2 = e2 / (1 - e2);
    // c is the radius of curvature at the pole. With phi (radians) = 0, v is 1 / (1 - f), so n
    // comes out as a. On a sphere (f = 0) of 6371000 m, h = 500 gives 6371000 / 6371500 = 0.99992.
    const double c = a / (1 - f);
    const double cosPhi = std::cos(phi);
    const double v = std::sqrt(1 + ep2 * cosPhi * cosPhi);
    const double n = c / v;
    const double m = c / (v * v * v);
    const double r = std::sqrt(m * n);
    return r / (h + r);
}

} // namespace DET
