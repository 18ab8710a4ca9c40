/*
 * Builds the lines of a station entry, fills them from the model on the first activation, checks
 * them and writes them back. The three coordinate lines are made with the others but are on the
 * page only while the availability choice is not 0; m_bCoordinatesShown records this and also
 * decides who deletes them. ValidateInput has to accept the entries before UpdateData is called,
 * since UpdateData stores them without a message. Both convert the position through
 * EnteredCartesian.
 */
#include "GBL_EditStnToDialDialog.h"

#include "GBL_Assert.h"

#include "CVT_ActiveCoordSys.h"
#include "CVT_Error.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_EditCtrl.h"

#include <numbers>

namespace GBL {

namespace {

constexpr unsigned short EDIT_STN_TO_DIAL_DIALOG_CAPTION_TOK = 7546;
constexpr unsigned short EDIT_TITLE_TOK = 4685;
constexpr unsigned short EDIT_HELP_TOK = 4686;
constexpr unsigned short NEW_TITLE_TOK = 4687;
constexpr unsigned short NEW_HELP_TOK = 4689;
constexpr unsigned short EDIT_STN_TO_DIAL_DIALOG_NAME_TOK = 5540;
constexpr unsigned short EDIT_STN_TO_DIAL_DIALOG_NUMBER_TOK = 4690;
constexpr unsigned short EDIT_STN_TO_DIAL_DIALOG_PROTOCOL_TOK = 6101;
constexpr unsigned short AVAILABILITY_TOK = 4688;
constexpr unsigned short NAME_TEXT_TOK = 4595;
constexpr unsigned short NUMBER_TEXT_TOK = 4594;
constexpr short EDIT_STN_TO_DIAL_DIALOG_COLON_POSITION = 99;
constexpr unsigned short EDIT_STN_TO_DIAL_DIALOG_SELECTION_CHANGED = 1;
// Also the index of the second text in AVAILABILITY_TOKS, because NewChoiceLine uses the array
// index as the item's id.
constexpr unsigned char AVAILABLE = 1;

// Availability texts by their value.
constexpr unsigned short AVAILABILITY_TOKS[] = {6432, 6431};

// The entry's lines: WGS 84 latitude, longitude and ellipsoidal height.
struct OrdinateLineT {
    const char16_t* label;
    GUI::ComboLineCtrlC::InputControlT kind;
    double minimum;
    double maximum;
};
constexpr double HALF_TURN = std::numbers::pi;
// The order is shared with m_coordinates and with the ordinates of a position, so rows must not be
// swapped. Angle limits are in radians: HALF_TURN / 2 is 90 degrees.
constexpr OrdinateLineT ORDINATES[] = {
    {u"Latitude", GUI::ComboLineCtrlC::IC_Angle, -HALF_TURN / 2, HALF_TURN / 2},
    {u"Longitude", GUI::ComboLineCtrlC::IC_Angle, -HALF_TURN, HALF_TURN},
    {u"Height", GUI::ComboLineCtrlC::IC_Distance, -1.0e4, 1.0e5},
};

using CrsT = SDI::CoordinateReferenceSystemC;
const CrsT WGS84_ELLIPSOIDAL(CrsT::CoordSystemKindT{2}, CrsT::GeodeticDatumKindT{0}, CrsT::HeightKindT{1});

// Picks the message for a failed conversion by the error's kind: 61 gives message 6202, and a kind
// not listed gives 5511.
unsigned long ConversionMessage(long kind)
{
    switch (kind) {
    case 21: return 5512;
    case 61: return 6202;
    case 71: return 5513;
    default: return 5511;
    }
}

GUI::ComboLineCtrlC* NewStringLine(long id, unsigned short label, long maxCharacters)
{
    auto* line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String);
    line->SetId(id);
    line->SetTextTok(label);
    line->GetStringInputCtrl()->SetCharsCountMax(maxCharacters);
    line->SetEmptyAllowed(true); // an empty entry is refused with a message of its own
    return line;
}

// N comes from the token array, so a longer table gives more choices without a change here. Each
// item's id is its index: two tokens get the ids 0 and 1, which go to and from the model
// unchanged.
template <std::size_t N>
GUI::ComboLineCtrlC* NewChoiceLine(long id, unsigned short label, const unsigned short (&tokens)[N])
{
    auto* line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_ComboBox);
    line->SetId(id);
    line->SetTextTok(label);
    for (std::size_t value = 0; value < N; ++value) {
        Expect(line->GetComboBoxCtrl()->AddItemTok(tokens[value], 0, static_cast<long>(value)) >= 0, __FILE__,
               __LINE__, "AddItemTok( ... ) >= 0");
    }
    return line;
}

} // namespace

EditStnToDialDialogC::EditStnToDialDialogC(StnToDialModelC* model, bool editing)
    : m_poModel(model), m_bEditing(editing),
      m_availabilityObserver(&EditStnToDialDialogC::OnAvailabilityChanged, this)
{
    SetCaptionTok(EDIT_STN_TO_DIAL_DIALOG_CAPTION_TOK);
    SetTitleTok(editing ? EDIT_TITLE_TOK : NEW_TITLE_TOK);
    SetHelpTok(editing ? EDIT_HELP_TOK : NEW_HELP_TOK);
    SetColonPosLong(EDIT_STN_TO_DIAL_DIALOG_COLON_POSITION);
    m_poName = NewStringLine(L_NAME, EDIT_STN_TO_DIAL_DIALOG_NAME_TOK, StnToDialModelC::NAME_CHARACTERS);
    Expect(AddCtrl(m_poName), __FILE__, __LINE__, "AddCtrl( m_poName )");
    (void)InsertEmptyLine();
    m_poNumber = NewStringLine(L_NUMBER, EDIT_STN_TO_DIAL_DIALOG_NUMBER_TOK, StnToDialModelC::NUMBER_CHARACTERS);
    Expect(AddCtrl(m_poNumber), __FILE__, __LINE__, "AddCtrl( m_poNumber )");
    m_poProtocol = NewChoiceLine(L_PROTOCOL, EDIT_STN_TO_DIAL_DIALOG_PROTOCOL_TOK, StnToDialModelC::PROTOCOL_TOKS);
    Expect(AddCtrl(m_poProtocol), __FILE__, __LINE__, "AddCtrl( m_poProtocol )");
    (void)InsertEmptyLine();
    m_poAvailability = NewChoiceLine(L_AVAILABILITY, AVAILABILITY_TOK, AVAILABILITY_TOKS);
    Expect(AddCtrl(m_poAvailability), __FILE__, __LINE__, "AddCtrl( m_poAvailability )");
    // The coordinate lines are only made here; ShowCoordinates puts them on the page when they are
    // wanted.
    for (std::size_t i = 0; i < m_coordinates.size(); ++i) {
        const OrdinateLineT& ordinate = ORDINATES[i];
        m_coordinates[i] = ABL::NewValueLine(0, 0, ordinate.kind, ordinate.minimum, ordinate.maximum, -1);
        m_coordinates[i]->GetTextCtrl()->SetTextStr(ordinate.label);
    }
    // Attached last, because a change of the choice runs ShowCoordinates, which needs all three
    // coordinate lines to exist.
    m_availabilityObserver.Attach(m_poAvailability->GetSubject());
}

EditStnToDialDialogC::~EditStnToDialDialogC()
{
    // Detached first, so that no change of the choice reaches a dialog whose lines are being
    // deleted.
    m_availabilityObserver.Detach();
    if (!m_bCoordinatesShown) {
        for (GUI::ComboLineCtrlC* line : m_coordinates) {
            delete line; // off the page: the dialog's own
        }
    }
}

GUI::ComboLineCtrlC* EditStnToDialDialogC::GetCoordinateCtrl(int ordinate) const
{
    // The ordinate must be 0, 1 or 2, in the order of ORDINATES.
    return m_bCoordinatesShown ? m_coordinates[static_cast<std::size_t>(ordinate)] : nullptr;
}

void EditStnToDialDialogC::OnDialogActivated()
{
    if (!m_bFilled) {
        m_bFilled = true; // coming back from a message keeps what the user typed
        if (!m_bEditing) {
            m_poModel->SetDefault();
        }
        // Kept before the user can type, so that ValidateInput can tell an unchanged name from a
        // new one.
        m_oEditedName = m_poModel->GetStationName();
        RefreshControls();
    }
    StandardDialogC::OnDialogActivated();
}

void EditStnToDialDialogC::RefreshControls()
{
    m_poName->GetStringInputCtrl()->SetValueStr(m_poModel->GetStationName());
    m_poNumber->GetStringInputCtrl()->SetValueStr(m_poModel->GetTelNumber());
    Expect(m_poProtocol->GetComboBoxCtrl()->SetSelectedId(m_poModel->GetProtocolType()), __FILE__, __LINE__,
           "m_poProtocol->SetSelectedId( ucProtocolType )");
    const unsigned char available = m_poModel->GetCoordAvailability();
    Expect(m_poAvailability->GetComboBoxCtrl()->SetSelectedId(available), __FILE__, __LINE__,
           "m_poAvailability->SetSelectedId( ucCoordAvailability )");
    // Must come before the values are written, since a line is emptied as it goes onto the page.
    // If the selection above has already shown the lines through the observer, this call changes
    // nothing.
    ShowCoordinates(available != 0);
    const SDI::PositionC& position = m_poModel->GetStnPositionData();
    const CrsT& crs = position.GetCRS();
    SDI::PositionC shown;
    // A position whose system kind or height kind is 0 is not converted, and no value is written
    // to the lines.
    if (available == AVAILABLE && crs.GetSystemKind() != CrsT::CoordSystemKindT{0} &&
        crs.GetHeightKind() != CrsT::HeightKindT{0}) {
        // The conversion is complete before the first value is shown, so an error cannot leave
        // only some of the lines filled.
        try {
            CVT::ActiveCoordSysC().Convert2WGS84EllipsoidalPosition(position, shown);
            const SDI::CoordinatePointC& point = shown.GetCoords();
            const double values[] = {point.GetOrd1(), point.GetOrd2(), point.GetOrd3()};
            for (std::size_t i = 0; i < m_coordinates.size(); ++i) {
                ABL::ShowValue(m_coordinates[i], values[i]);
            }
        } catch (const CVT::ErrorC&) {
            // a position the active system cannot show leaves the entry empty
        }
    }
    StandardDialogC::RefreshControls();
}

void EditStnToDialDialogC::ShowCoordinates(bool shown)
{
    // Without this test a repeated call would add lines that are already on the page and wipe what
    // was typed in them.
    if (shown == m_bCoordinatesShown) {
        return;
    }
    for (GUI::ComboLineCtrlC* line : m_coordinates) {
        if (shown) {
            // Switching availability off and on again therefore starts with empty coordinates.
            line->GetValueInputCtrl()->SetEmpty();
            Expect(AddCtrl(line), __FILE__, __LINE__, "AddCtrl( poCoordinateLine )");
        } else {
            Expect(RemoveCtrl(line), __FILE__, __LINE__, "RemoveCtrl( poCoordinateLine )");
        }
    }
    m_bCoordinatesShown = shown;
}

void EditStnToDialDialogC::OnAvailabilityChanged(unsigned short event, unsigned long)
{
    if (event == EDIT_STN_TO_DIAL_DIALOG_SELECTION_CHANGED) {
        ShowCoordinates(m_poAvailability->GetComboBoxCtrl()->GetSelectedId() != 0);
    }
}

// Reads the lines as they are, without a test for empty ones; ValidateInput makes that test before
// it asks for the position.
SDI::PositionC EditStnToDialDialogC::EnteredPosition() const
{
    SDI::PositionC position;
    position.SetCRS(WGS84_ELLIPSOIDAL);
    position.SetCoords(SDI::CoordinatePointC(ABL::ValueOf(m_coordinates[0]), ABL::ValueOf(m_coordinates[1]),
                                             ABL::ValueOf(m_coordinates[2])));
    return position;
}

// ValidateInput passes true for `say`, so the user learns why the position is refused; UpdateData
// passes false to avoid a second message. After a false return `cartesian` is not to be used.
bool EditStnToDialDialogC::EnteredCartesian(SDI::PositionC& cartesian, bool say) const
{
    try {
        CVT::ActiveCoordSysC().Convert2WGS84CartesianPosition(EnteredPosition(), cartesian);
        return true;
    } catch (const CVT::ErrorC& error) {
        if (say) {
            (void)ABL::ShowMessage(ABL::MsgDefC(ConversionMessage(error.GetKind()), 0)); // acknowledged only
        }
        return false;
    }
}

// The checks run from the lines' own limits through name, number and duplicate name to the
// position. The first that fails ends the run and puts its line in `failed`, so the user deals
// with one problem at a time.
GUI::InputValidationC::ResultT EditStnToDialDialogC::ValidateInput(GUI::BaseCtrlC*& failed)
{
    const GUI::InputValidationC::ResultT lines = StandardDialogC::ValidateInput(failed);
    if (lines != GUI::InputValidationC::IV_Valid) {
        return lines;
    }
    // `failed` is captured by reference, so the line set here reaches the caller of ValidateInput.
    const auto refuse = [&failed](GUI::ComboLineCtrlC* line, const ABL::MsgDefC& message) {
        (void)ABL::ShowMessage(message); // acknowledged only
        (void)line->SetFocus();
        failed = line;
        return GUI::InputValidationC::IV_Invalid;
    };
    if (m_poName->IsEmpty()) {
        return refuse(m_poName, ABL::MsgDefC(ABL::MSG_NO_VALUE, 0, StringC(0, NAME_TEXT_TOK)));
    }
    if (m_poNumber->IsEmpty()) {
        return refuse(m_poNumber, ABL::MsgDefC(ABL::MSG_NO_VALUE, 0, StringC(0, NUMBER_TEXT_TOK)));
    }
    const StringC name = m_poName->GetStringInputCtrl()->GetValueStr();
    // A new station's name is always looked up, an edited one's only when it differs from the name
    // at the start. Otherwise a station edited from "A1" to "A1" would clash with its own entry in
    // the list.
    const bool renamed = !m_bEditing || name.Compare(m_oEditedName, true) != 0;
    if (renamed && StnToDialModelC::CheckStnNameExists(name)) {
        return refuse(m_poName,
                      ABL::MsgDefC(ABL::MSG_NAME_USED, 0, StringC(0, NAME_TEXT_TOK) + StringC(u"(") + name + StringC(u")")));
    }
    // The result is dropped: the conversion is only tried here, and UpdateData repeats it for the
    // model.
    SDI::PositionC cartesian;
    if (m_poAvailability->GetComboBoxCtrl()->GetSelectedId() == AVAILABLE) {
        for (GUI::ComboLineCtrlC* line : m_coordinates) {
            // An empty coordinate is reported as IV_Empty without a message from here, unlike an
            // empty name or number.
            if (line->IsEmpty()) {
                (void)line->SetFocus();
                failed = line;
                return GUI::InputValidationC::IV_Empty;
            }
        }
        if (!EnteredCartesian(cartesian, true)) {
            // The conversion takes all three values together, so the first line, latitude, stands
            // for the whole position.
            failed = m_coordinates[0];
            return GUI::InputValidationC::IV_Invalid;
        }
    }
    return GUI::InputValidationC::IV_Valid;
}

void EditStnToDialDialogC::UpdateData()
{
    m_poModel->SetStationName(m_poName->GetStringInputCtrl()->GetValueStr());
    m_poModel->SetTelNumber(m_poNumber->GetStringInputCtrl()->GetValueStr());
    m_poModel->SetProtocolType(static_cast<unsigned char>(m_poProtocol->GetComboBoxCtrl()->GetSelectedId()));
    const auto available = static_cast<unsigned char>(m_poAvailability->GetComboBoxCtrl()->GetSelectedId());
    m_poModel->SetCoordAvailability(available);
    // With availability 0 only the flag is stored, and the model keeps the position it had.
    if (available == AVAILABLE) {
        SDI::PositionC cartesian;
        if (!EnteredCartesian(cartesian, false)) {
            cartesian = SDI::PositionC(); // refused by ValidateInput already
        }
        // Set after the conversion and its fallback, because the fallback replaces the whole
        // position and would lose a class set earlier.
        cartesian.SetCoordinateClass(
            static_cast<SDI::PositionC::CoordinateClassEnumT>(StnToDialModelC::STATION_CLASS));
        m_poModel->SetStnPositionData(cartesian);
    }
}

} // namespace GBL
