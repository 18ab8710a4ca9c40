#include "appframe/ABL_UnitsFormatsPage.h"

#include "appframe/ABL_ChoiceLine.h"

#include <numbers>

namespace ABL {

namespace {

constexpr unsigned short TOK_DECLINATION = 7678;

} // namespace

UnitsFormatsPageC::UnitsFormatsPageC(UnitsFormatsModelC* model)
    : m_distance(NewChoiceLine(LINE_DISTANCE, 7008, {{7012, 0}, {7013, 5}, {7014, 3}})),
      m_angle(NewChoiceLine(LINE_ANGLE, 7009, {{7015, 0}, {7016, 1}, {7017, 3}})),
      m_grade(NewChoiceLine(LINE_GRADE, 7010,
                            {{7018, GUI::ConfigC::FG_Percent},
                             {7019, GUI::ConfigC::FG_PerMille},
                             {7020, GUI::ConfigC::FG_Ratio},
                             {7021, GUI::ConfigC::FG_Degrees}})),
      m_time(NewChoiceLine(LINE_TIME, 7011, {{7022, 0}, {7023, 1}})),
      m_north(NewChoiceLine(LINE_NORTH, 7025, {{7026, 0}, {7027, 1}})),
      m_declination(new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_Angle))
{
    m_declination->SetId(LINE_DECLINATION);
    m_declination->SetTextTok(TOK_DECLINATION);
    (void)m_declination->SetCtrlState(GUI::BaseCtrlC::CS_ReadWrite); // a valid state: never refused
    m_declination->GetValueInputCtrl()->SetRangeStd(-std::numbers::pi, std::numbers::pi);
    SetTitleTok(TITLE_TOKEN);
    (void)AddCtrl(m_distance); // a new line with an id of its own: never refused
    (void)AddCtrl(m_angle); // a new line with an id of its own: never refused
    (void)AddCtrl(m_grade); // a new line with an id of its own: never refused
    (void)AddCtrl(m_time); // a new line with an id of its own: never refused
    (void)AddCtrl(m_north); // a new line with an id of its own: never refused
    (void)AddCtrl(m_declination); // a new line with an id of its own: never refused
    (void)SetModel(model); // a page takes any model
    RefreshControls();
}

void UnitsFormatsPageC::RefreshControls()
{
    if (const UnitsFormatsModelC* model = Model()) {
        SelectChoice(m_distance, model->GetUnitDistance());
        SelectChoice(m_angle, model->GetFormatAngleHoriz());
        SelectChoice(m_grade, model->GetFormatGrade());
        SelectChoice(m_time, model->GetFormatTime());
        SelectChoice(m_north, model->GetDeclinationSelector());
        m_declination->GetValueInputCtrl()->SetValueStd(model->GetDeclination());
    }
    GUI::StandardDialogC::RefreshControls();
}

void UnitsFormatsPageC::UpdateData()
{
    UnitsFormatsModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    const long distance = SelectedChoice(m_distance);
    const long angle = SelectedChoice(m_angle);
    const auto grade = static_cast<GUI::ConfigC::FormatGradeT>(SelectedChoice(m_grade));
    const long time = SelectedChoice(m_time);
    const long north = SelectedChoice(m_north);
    const double declination = m_declination->GetValueInputCtrl()->GetValueStd();
    if (distance != model->GetUnitDistance() || angle != model->GetFormatAngleHoriz() ||
        grade != model->GetFormatGrade() || time != model->GetFormatTime() ||
        north != model->GetDeclinationSelector() || declination != model->GetDeclination()) {
        model->SetUnitDistance(distance);
        model->SetFormatAngleHoriz(angle);
        model->SetFormatGrade(grade);
        model->SetFormatTime(time);
        model->SetDeclinationSelector(north);
        model->SetDeclination(declination);
        model->Modified(true);
    }
}

} // namespace ABL
