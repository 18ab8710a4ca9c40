#include "appframe/ABL_DMPointPage.h"

#include <numbers>

namespace ABL {

namespace {

using CrsT = SDI::CoordinateReferenceSystemC;

constexpr unsigned short DM_POINT_PAGE_TOK_POINT_ID = 6970;
constexpr unsigned short TOK_NORTHING = 6481;
constexpr unsigned short TOK_EASTING = 6482;
constexpr unsigned short DM_POINT_PAGE_TOK_HEIGHT = 6598;
constexpr unsigned short TOK_LATITUDE = 7220;
constexpr unsigned short TOK_LONGITUDE = 7221;
constexpr long DM_POINT_PAGE_MAX_POINT_ID = 16;
constexpr CrsT::CoordSystemKindT DM_POINT_PAGE_WGS84_GEOGRAPHIC{2};

GUI::ComboLineCtrlC* NewLine(long id, GUI::ComboLineCtrlC::InputControlT kind)
{
    auto* line = new GUI::ComboLineCtrlC(kind);
    line->SetId(id);
    (void)line->SetCtrlState(GUI::BaseCtrlC::CS_ReadWrite); // a valid state: never refused
    return line;
}

// The value of a line, or a cleared line.
void Show(GUI::ComboLineCtrlC* line, double value, bool known)
{
    if (known) {
        line->GetValueInputCtrl()->SetValueStd(value);
    } else {
        line->GetValueInputCtrl()->SetEmpty();
    }
}

} // namespace

DMPointPageC::DMPointPageC()
    : m_id(NewLine(LINE_POINT_ID, GUI::ComboLineCtrlC::IC_String)),
      m_first(NewLine(LINE_FIRST, GUI::ComboLineCtrlC::IC_Distance)),
      m_second(NewLine(LINE_SECOND, GUI::ComboLineCtrlC::IC_Distance)),
      m_height(NewLine(LINE_HEIGHT, GUI::ComboLineCtrlC::IC_Distance))
{
    m_id->SetTextTok(DM_POINT_PAGE_TOK_POINT_ID);
    m_id->GetStringInputCtrl()->SetCharsCountMax(DM_POINT_PAGE_MAX_POINT_ID);
    m_height->SetTextTok(DM_POINT_PAGE_TOK_HEIGHT);
    (void)AddCtrl(m_id); // a new line with an id of its own: never refused
    (void)AddCtrl(m_first); // a new line with an id of its own: never refused
    (void)AddCtrl(m_second); // a new line with an id of its own: never refused
    (void)AddCtrl(m_height); // a new line with an id of its own: never refused
    ShowPoint({}, SDI::PositionC());
}

void DMPointPageC::ShowPoint(const StringC& id, const SDI::PositionC& position)
{
    m_position = position;
    const bool known = position.GetCRS().GetSystemKind() != CrsT::CoordSystemKindT{0};
    if (!known) {
        m_position.SetCRS(CrsT(CrsT::CoordSystemKindT{3}, CrsT::GeodeticDatumKindT{1}, CrsT::HeightKindT{2}));
    }
    m_geographic = m_position.GetCRS().GetSystemKind() == DM_POINT_PAGE_WGS84_GEOGRAPHIC;
    for (GUI::ComboLineCtrlC* line : {m_first, m_second}) {
        auto* input = new GUI::EditValueCtrlC(m_geographic ? GUI::EditValueCtrlC::Q_Angle
                                                           : GUI::EditValueCtrlC::Q_Distance);
        (void)line->SetInputCtrl(input); // never refused: the input is not null
    }
    if (m_geographic) {
        // Latitude first, longitude second, as the position keeps them.
        m_first->SetTextTok(TOK_LATITUDE);
        m_first->GetValueInputCtrl()->SetRangeStd(-std::numbers::pi / 2, std::numbers::pi / 2);
        m_second->SetTextTok(TOK_LONGITUDE);
        m_second->GetValueInputCtrl()->SetRangeStd(-std::numbers::pi, std::numbers::pi);
    } else {
        // Easting (the second ordinate) above northing (the first).
        m_first->SetTextTok(TOK_EASTING);
        m_second->SetTextTok(TOK_NORTHING);
    }
    const SDI::CoordinatePointC& coords = m_position.GetCoords();
    Show(m_first, m_geographic ? coords.GetOrd1() : coords.GetOrd2(), known);
    Show(m_second, m_geographic ? coords.GetOrd2() : coords.GetOrd1(), known);
    Show(m_height, coords.GetOrd3(), known);
    SetPointId(id);
}

GUI::InputValidationC::ResultT DMPointPageC::ValidateInput(GUI::BaseCtrlC*& failed)
{
    // An emptied line is taken as typed, and refused here with the others.
    for (GUI::ComboLineCtrlC* line : {m_id, m_first, m_second, m_height}) {
        if (line->IsEmpty()) {
            failed = line;
            return GUI::InputValidationC::IV_Empty;
        }
    }
    return GUI::StandardDialogC::ValidateInput(failed);
}

void DMPointPageC::SetPointId(const StringC& id)
{
    m_id->GetStringInputCtrl()->SetValueStr(id);
    RefreshControls();
}

StringC DMPointPageC::GetPointId() const
{
    return m_id->GetStringInputCtrl()->GetValueStr();
}

SDI::PositionC DMPointPageC::GetPosition() const
{
    SDI::PositionC position = m_position;
    const double first = m_first->GetValueInputCtrl()->GetValueStd();
    const double second = m_second->GetValueInputCtrl()->GetValueStd();
    const double height = m_height->GetValueInputCtrl()->GetValueStd();
    position.SetCoords(m_geographic ? SDI::CoordinatePointC(first, second, height)
                                    : SDI::CoordinatePointC(second, first, height));
    return position;
}

} // namespace ABL
