#include "appframe/ABL_UnitsFormatsPage.h"

#include <initializer_list>
#include <utility>

namespace ABL {

namespace {

// (text token, toolkit value) of a line's items.
using ItemsT = std::initializer_list<std::pair<unsigned short, long>>;

GUI::ComboLineCtrlC* newChoiceLine(long id, unsigned short label, ItemsT items)
{
    auto* line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_ComboBox);
    line->SetId(id);
    line->SetTextTok(label);
    line->SetCtrlState(GUI::BaseCtrlC::CS_ReadWrite);
    for (const auto& [token, value] : items) {
        line->GetComboBoxCtrl()->AddItemTok(token, 0, value);
    }
    return line;
}

void select(GUI::ComboLineCtrlC* line, long value)
{
    static_cast<void>(line->GetComboBoxCtrl()->SetSelectedId(value)); // not offered: the line stays
}

long selected(const GUI::ComboLineCtrlC* line)
{
    return line->GetComboBoxCtrl()->GetSelectedId();
}

} // namespace

UnitsFormatsPageC::UnitsFormatsPageC(UnitsFormatsModelC* model)
    : m_distance(newChoiceLine(LINE_DISTANCE, 7008, {{7012, 0}, {7013, 5}, {7014, 3}})),
      m_angle(newChoiceLine(LINE_ANGLE, 7009, {{7015, 0}, {7016, 1}, {7017, 3}})),
      m_grade(newChoiceLine(LINE_GRADE, 7010,
                            {{7018, GUI::ConfigC::FG_Percent},
                             {7019, GUI::ConfigC::FG_PerMille},
                             {7020, GUI::ConfigC::FG_Ratio},
                             {7021, GUI::ConfigC::FG_Degrees}})),
      m_time(newChoiceLine(LINE_TIME, 7011, {{7022, 0}, {7023, 1}})),
      m_north(newChoiceLine(LINE_NORTH, 7025, {{7026, 0}, {7027, 1}}))
{
    SetTitleTok(TITLE_TOKEN);
    AddCtrl(m_distance);
    AddCtrl(m_angle);
    AddCtrl(m_grade);
    AddCtrl(m_time);
    AddCtrl(m_north);
    SetModel(model);
    RefreshControls();
}

void UnitsFormatsPageC::RefreshControls()
{
    if (const UnitsFormatsModelC* model = Model()) {
        select(m_distance, model->GetUnitDistance());
        select(m_angle, model->GetFormatAngleHoriz());
        select(m_grade, model->GetFormatGrade());
        select(m_time, model->GetFormatTime());
        select(m_north, model->GetDeclinationSelector());
    }
    GUI::StandardDialogC::RefreshControls();
}

void UnitsFormatsPageC::UpdateData()
{
    UnitsFormatsModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    const long distance = selected(m_distance);
    const long angle = selected(m_angle);
    const auto grade = static_cast<GUI::ConfigC::FormatGradeT>(selected(m_grade));
    const long time = selected(m_time);
    const long north = selected(m_north);
    if (distance != model->GetUnitDistance() || angle != model->GetFormatAngleHoriz() ||
        grade != model->GetFormatGrade() || time != model->GetFormatTime() ||
        north != model->GetDeclinationSelector()) {
        model->SetUnitDistance(distance);
        model->SetFormatAngleHoriz(angle);
        model->SetFormatGrade(grade);
        model->SetFormatTime(time);
        model->SetDeclinationSelector(north);
        model->Modified(true);
    }
}

} // namespace ABL
