/*
 * Builds the input and result lines of the calculation pages with their id, label and starting
 * value. Each builder returns a line that the caller has to place in a dialog or otherwise take
 * care of. Labels come from this application's texts.
 */
#include "COG_InputLines.h"

#include "COG_Texts.h"

#include "appframe/ABL_DMSettings.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_ValueLine.h"

namespace COG::INP {

ABL::DataManagementPointCtrlC* PointLine(long id, unsigned short label)
{
    ABL::DMSettingsC settings;
    // The filter has to be set before the line is built, because the line receives these settings
    // in its constructor.
    settings.GetPointFilterSetting().SetNoNonePoints(true);
    auto* line = new ABL::DataManagementPointCtrlC(ABL::JobHelperC::USAGE_MEAS_JOB, &settings);
    line->SetId(id);
    line->SetTextTok(label, TXT::APP);
    return line;
}

GUI::ComboLineCtrlC* DistanceLine(long id, unsigned short label, double minimum, double maximum)
{
    auto* line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_Distance);
    line->SetId(id);
    line->SetTextTok(label, TXT::APP);
    line->GetValueInputCtrl()->SetValueStd(0.0);
    line->GetValueInputCtrl()->SetRangeStd(minimum, maximum);
    return line;
}

GUI::ComboLineCtrlC* BearingLine(long id, unsigned short label)
{
    auto* line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_Bearing);
    line->SetId(id);
    line->SetTextTok(label, TXT::APP);
    line->GetValueInputCtrl()->SetValueStd(0.0);
    return line;
}

// The list must hold at least one item, since the first is dereferenced. For the pairs (10, 1) and
// (11, 2) the line starts with id 1 chosen.
GUI::ComboLineCtrlC* ChoiceLine(long id, unsigned short label, ABL::ChoiceItemsT items)
{
    GUI::ComboLineCtrlC* line = ABL::NewChoiceLine(id, label, items, TXT::APP);
    ABL::SelectChoice(line, items.begin()->second);
    return line;
}

GUI::ComboLineCtrlC* ResultLine(GUI::ComboLineCtrlC::InputControlT kind, long id, unsigned short label)
{
    return ABL::NewShownLine(id, label, TXT::APP, kind, false);
}

void LabelByDistanceKind(GUI::ComboLineCtrlC* line, const unsigned short (&labels)[3], unsigned short kind)
{
    // The kind is unsigned and the array has exactly three labels, so this one test bounds the
    // index: kind 2 takes the last label, and kind 3 leaves the present label in place.
    if (kind < 3) {
        line->SetTextTok(labels[kind], TXT::APP);
    }
}

} // namespace COG::INP
