/*
 * Reduces a slope distance and an elevation angle, or the grade equal to its tangent, to a
 * horizontal distance and a height difference, for one of the model's two measurement sets. Typed
 * values arrive through the observers on the slope, elevation and grade lines, while device
 * readings arrive in TakeReading; both paths leave their results in the lines. The lines are the
 * only working state: nothing reaches the set until F1 makes the controller call Store, which
 * copies what they hold and then closes the page.
 */
#include "GBL_HPntSlopeDistance.h"

#include "GBL_Assert.h"

#include "Owi/Qdv/QDV_Data.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_Desktop.h"

#include <cmath>
#include <numbers>

namespace GBL {

namespace {

constexpr unsigned short TOK_SLOPE = 5197;
constexpr unsigned short TOK_ELEVATION = 5196;
constexpr unsigned short TOK_GRADE = 5079;
constexpr unsigned short H_PNT_SLOPE_DISTANCE_TOK_HORIZONTAL = 5195;
constexpr unsigned short H_PNT_SLOPE_DISTANCE_TOK_HEIGHT_DIFF = 5181;
constexpr double SLOPE_LIMIT = 1000.0;
// The grade is a plain ratio of rise to run, so 100 stands for an elevation of about 1.5608 rad,
// just short of vertical.
constexpr double GRADE_LIMIT = 100.0;
// The range is signed because a downward slope gives a negative height difference; a slope
// distance of up to 1000 can't reduce to more than this either way.
constexpr double DERIVED_LIMIT = 1000.0;
constexpr const char16_t* TEXT_DEVICE_NOT_SERVED = u"LASKO 5 not yet supported";

GUI::ComboLineCtrlC* newLine(long line, unsigned short label, GUI::ComboLineCtrlC::InputControlT kind, double minimum,
                             double maximum, long decimals)
{
    return ABL::NewValueLine(line, label, kind, minimum, maximum, decimals);
}

} // namespace

// The model must not be null, as its configuration is read here. The set index is only kept, and
// first used in Store.
SlopeDistanceDlgC::SlopeDistanceDlgC(HiddenPtModelC* model, long set)
    : m_set(set),
      m_slope(newLine(LINE_SLOPE, TOK_SLOPE, GUI::ComboLineCtrlC::IC_Distance, 0.0, SLOPE_LIMIT, 3)),
      m_elevation(newLine(LINE_ELEVATION, TOK_ELEVATION, GUI::ComboLineCtrlC::IC_Angle, -std::numbers::pi / 2,
                          std::numbers::pi / 2, -1)),
      m_grade(newLine(LINE_GRADE, TOK_GRADE, GUI::ComboLineCtrlC::IC_Fraction, -GRADE_LIMIT, GRADE_LIMIT, 1)),
      m_horizontal(newLine(LINE_HORIZONTAL, H_PNT_SLOPE_DISTANCE_TOK_HORIZONTAL, GUI::ComboLineCtrlC::IC_Distance, -DERIVED_LIMIT,
                           DERIVED_LIMIT, 3)),
      m_heightDiff(newLine(LINE_HEIGHT_DIFF, H_PNT_SLOPE_DISTANCE_TOK_HEIGHT_DIFF, GUI::ComboLineCtrlC::IC_Distance, -DERIVED_LIMIT,
                           DERIVED_LIMIT, 3)),
      m_slopeObserver(&SlopeDistanceDlgC::OnSlopeChanged, this),
      m_elevationObserver(&SlopeDistanceDlgC::OnElevationChanged, this),
      m_gradeObserver(&SlopeDistanceDlgC::OnGradeChanged, this),
      m_device(*this, [this](const QDV::QDV_DATA& reading) { TakeReading(reading); })
{
    SetTitleTok(TOK_TITLE);
    SetHelpTok(TOK_HELP);
    SetColonPosLong(COLON_POS);
    (void)GUI::ModelHandlerC::SetModel(model); // a hidden-point model always takes
    (void)m_horizontal->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // computed, shown
    (void)m_heightDiff->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // computed, shown
    // The line is still created and computed when hidden, so the other methods can use it without
    // asking whether heights are wanted.
    m_heightDiff->SetInvisible(!model->GetConfigModel()->IsComputeHeights());
    (void)Expect(AddCtrl(m_slope), __FILE__, __LINE__, "AddCtrl( m_poSlopeDistCtrl )");
    (void)InsertEmptyLine();
    (void)Expect(AddCtrl(m_elevation), __FILE__, __LINE__, "AddCtrl( m_poElevAngleCtrl )");
    (void)Expect(AddCtrl(m_grade), __FILE__, __LINE__, "AddCtrl( m_poGradeCtrl )");
    (void)InsertEmptyLine();
    (void)Expect(AddCtrl(m_horizontal), __FILE__, __LINE__, "AddCtrl( m_poHorizDistCtrl )");
    (void)Expect(AddCtrl(m_heightDiff), __FILE__, __LINE__, "AddCtrl( m_poHeightDiffCtrl )");
    // Only the three input lines are observed. The two computed ones are outputs and trigger
    // nothing here.
    m_slopeObserver.Attach(m_slope->GetSubject());
    m_elevationObserver.Attach(m_elevation->GetSubject());
    m_gradeObserver.Attach(m_grade->GetSubject());
}

// The observers call back into this dialog, so they are taken off the lines before its members go.
SlopeDistanceDlgC::~SlopeDistanceDlgC()
{
    m_slopeObserver.Detach();
    m_elevationObserver.Detach();
    m_gradeObserver.Detach();
}

GUI::ComboLineCtrlC* SlopeDistanceDlgC::GetLine(long line) const
{
    for (GUI::ComboLineCtrlC* control : {m_slope, m_elevation, m_grade, m_horizontal, m_heightDiff}) {
        if (control->GetId() == line) {
            return control;
        }
    }
    return nullptr;
}

void SlopeDistanceDlgC::recompute()
{
    const double slope = ABL::ValueOf(m_slope);
    const double angle = ABL::ValueOf(m_elevation);
    ABL::ShowValue(m_horizontal, slope * std::cos(angle));
    ABL::ShowValue(m_heightDiff, slope * std::sin(angle));
}

void SlopeDistanceDlgC::OnSlopeChanged(unsigned short, unsigned long)
{
    recompute();
}

// Elevation and grade describe the same direction, so a change of one rewrites the other before
// the distances are recomputed. A grade of 1 corresponds to pi/4.
void SlopeDistanceDlgC::OnElevationChanged(unsigned short, unsigned long)
{
    ABL::ShowValue(m_grade, std::tan(ABL::ValueOf(m_elevation)));
    recompute();
}

void SlopeDistanceDlgC::OnGradeChanged(unsigned short, unsigned long)
{
    // recompute reads only the elevation line, so the angle has to be in place before it runs.
    ABL::ShowValue(m_elevation, std::atan(ABL::ValueOf(m_grade)));
    recompute();
}

void SlopeDistanceDlgC::OnDialogActivated()
{
    GUI::StandardDialogC::OnDialogActivated();
    // Started on activation with the model's configuration; the readings then come back through
    // the callback given to m_device in the constructor.
    m_device.Follow(*static_cast<HiddenPtModelC*>(GetModel())->GetConfigModel());
}

void SlopeDistanceDlgC::TakeReading(const QDV::QDV_DATA& reading)
{
    // The inclination goes first, because the distance below is reduced along the angle now in the
    // line. A reading without a valid inclination uses the angle already there.
    if (reading.inclinationValid != 0) {
        ABL::ShowValue(m_elevation, reading.inclination);
        ABL::ShowValue(m_grade, std::tan(reading.inclination));
    }
    const double angle = ABL::ValueOf(m_elevation);
    if (reading.distanceValid != 0) {
        // Unlike typed input, the measured distance plus offset counts as horizontal and the slope
        // distance is derived from it. For 10.000 at 0.1 rad the slope distance is 10.050 and the
        // height difference 1.003. A zero cosine gives a slope distance of 0 instead of a division
        // by zero.
        const double horizontal = static_cast<HiddenPtModelC*>(GetModel())->GetConfigModel()->GetDistanceOffset() +
                                  HPntDeviceDataC::Metres(reading);
        ABL::ShowValue(m_horizontal, horizontal);
        ABL::ShowValue(m_slope, std::cos(angle) != 0.0 ? horizontal / std::cos(angle) : 0.0);
    }
    const double slope = ABL::ValueOf(m_slope);
    ABL::ShowValue(m_heightDiff, std::sin(angle) * slope);
    if (reading.distanceValid == 0) {
        ABL::ShowValue(m_horizontal, std::cos(angle) * slope);
    }
}

// Copies the lines as they stand, without recomputing or checking them. It has no failing path, so
// F1 closes the page.
bool SlopeDistanceDlgC::Store()
{
    HiddenPtSetT& set = static_cast<HiddenPtModelC*>(GetModel())->GetSet(m_set);
    set.horizDistance = ABL::ValueOf(m_horizontal);
    set.heightDiff = ABL::ValueOf(m_heightDiff);
    set.heightDiffValid = true;
    set.slopeDistance = ABL::ValueOf(m_slope);
    set.elevationAngle = ABL::ValueOf(m_elevation);
    // HiddenPtApplicationC sets this back to 0 when it reopens the measurement after the results.
    set.distanceKind = 1;
    return true;
}

SlopeDistanceCtrlC::SlopeDistanceCtrlC(HiddenPtModelC* model, long set) : m_dialog(new SlopeDistanceDlgC(model, set))
{
    (void)Expect(SetModel(model), __FILE__, __LINE__, "SetModel( poModel )");
}

void SlopeDistanceCtrlC::OnInitController()
{
    (void)Expect(AddDialog(DLG_SLOPE, m_dialog), __FILE__, __LINE__, "AddDialog( 0, m_poDialog )");
    (void)Expect(SetActiveDialog(DLG_SLOPE), __FILE__, __LINE__, "SetActiveDialog( 0 )");
    SetFunctionKey(GUI::FK_F1, FKDef(TOK_STORE, this));
}

void SlopeDistanceCtrlC::OnF1Pressed()
{
    if (m_dialog->Store()) {
        (void)Close(1, false); // refused only when closed already
    }
}

void SlopeDistanceCtrlC::OnF2Pressed()
{
    GUI::DesktopC::Instance()->MessageShow(StringC(TEXT_DEVICE_NOT_SERVED));
}

} // namespace GBL
