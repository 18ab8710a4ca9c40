/*
 * Lets the user shift the reference, and keeps the entered offsets in a temporary archive. The
 * controller loads the kept offsets into the reference model when it starts; the page then shows
 * the model's values in lines chosen by task and height setting. On F1 the page's values go back
 * to the model and, if it is modified, from there to the archive. Shift F2 opens the settings
 * screen on the same configuration, which in turn decides the lines built at the next activation.
 */
#include "REF_RefOffset.h"

#include "REF_RefLineAppl.h"

#include "Cpi/CPI_Archive.h"
#include "appframe/ABL_ConfigSetRecord.h"
#include "appframe/ABL_ValueLine.h"

#include <cmath>
#include <numbers>

namespace REF {

namespace {

constexpr unsigned long REF_OFFSET_ARCHIVE_VERSION = 1;
constexpr unsigned short REF_OFFSET_TOK_TITLE = 69;
constexpr unsigned short REF_OFFSET_TOK_HELP = 70;
constexpr unsigned short TOK_LINE_OFFSET = 71;
constexpr unsigned short TOK_ARC_OFFSET = 72;
constexpr unsigned short TOK_SHIFT = 73;
constexpr unsigned short TOK_HEIGHT = 74;
constexpr unsigned short TOK_ROTATION = 75;
constexpr unsigned short TOK_HEIGHT_DTM = 76;
constexpr unsigned short REF_OFFSET_TOK_KEY_CONT = 68;
constexpr unsigned short REF_OFFSET_TOK_KEY_CONFIG = 67;
constexpr double OFFSET_RANGE = 1000.0;
constexpr double HEIGHT_RANGE = 100.0;
// A value differing by no more than this is the model's.
constexpr double REF_OFFSET_SAME_VALUE = 1e-10;

// Shows `value` on the line when it exists.
void show(GUI::ComboLineCtrlC* line, double value)
{
    if (line != nullptr) {
        ABL::ShowValue(line, value);
    }
}

// Takes the line's value into the model when it differs.
void takeOffset(const GUI::ComboLineCtrlC* line, RefLineModelC& model, double (RefLineModelC::*get)() const,
          void (RefLineModelC::*set)(double))
{
    // Lines the page did not build are null; their values stay untouched in the model and are
    // still stored with the others.
    if (line == nullptr) {
        return;
    }
    const double shown = ABL::ValueOf(line);
    // The tolerance keeps tiny numeric differences from counting as an edit: 1.5 against a model
    // value of 1.5 changes nothing, while 1.501 is set and marks the model modified, which is what
    // later makes F1 store.
    if (std::fabs(shown - (model.*get)()) > REF_OFFSET_SAME_VALUE) {
        (model.*set)(shown);
        model.Modified(true);
    }
}

} // namespace

// Has no failure result: an archive that cannot be loaded, has no version or has another version
// gives the offsets as OffsetsT makes them.
OffsetsT LoadOffsets()
{
    OffsetsT offsets;
    CPI::TemporaryArchiveC archive(RefLineApplC::APPLICATION_NUMBER, RefLineApplC::OFFSETS_ARCHIVE_PART);
    unsigned long version = 0;
    if (!ABL::LoadArchive(archive, "Reference line offsets") || !archive.GetVersionNumber(&version) || version != REF_OFFSET_ARCHIVE_VERSION) {
        return offsets;
    }
    // Values are read in exactly the order StoreOffsets writes them. A change to the order or
    // number of fields must be made in both places, with a new archive version so that older
    // contents are not misread.
    archive >> offsets.lineOffset >> offsets.arcOffset >> offsets.shiftAlong >> offsets.rotation >>
        offsets.heightShift;
    return offsets;
}

bool StoreOffsets(const OffsetsT& offsets)
{
    CPI::TemporaryArchiveC archive(RefLineApplC::APPLICATION_NUMBER, RefLineApplC::OFFSETS_ARCHIVE_PART);
    // The version is set first because LoadOffsets rejects an archive without the expected one.
    if (!archive.SetVersionNumber(REF_OFFSET_ARCHIVE_VERSION)) {
        return false;
    }
    archive << offsets.lineOffset << offsets.arcOffset << offsets.shiftAlong << offsets.rotation
            << offsets.heightShift;
    return archive.Store();
}

RefOffsetDialogC::RefOffsetDialogC(GUI::ControllerC* controller, RefLineModelC* model)
{
    SetTxtApplicationId(static_cast<unsigned short>(controller->GetTxtApplicationId()));
    SetTitleTok(REF_OFFSET_TOK_TITLE);
    SetHelpTok(REF_OFFSET_TOK_HELP);
    (void)SetModel(model); // a page takes any model
}

// Makes the page's lines from scratch. An arc task gets arc offset and height; a line task with
// interpolated heights gets line offset and height; with another height setting it also gets the
// shift along the line and the rotation. Anything that is not an arc task takes the line layout.
void RefOffsetDialogC::BuildLines()
{
    BeginDraw();
    DestroyAll();
    // DestroyAll has just removed the controls, so the old pointers must not be used again. Null
    // also tells show and takeOffset which lines this layout lacks.
    m_lineOffset = m_arcOffset = m_shiftAlong = m_rotation = m_heightShift = nullptr;
    const RefLineModelC* model = Model();
    const ConfigModelC* settings = model != nullptr ? model->GetConfiguration() : nullptr;
    if (model == nullptr || settings == nullptr) {
        // Each way out needs its EndDraw to match the BeginDraw above.
        EndDraw();
        return;
    }
    const ConfigModelC::HeightSettingT heights = settings->GetHeightSetting();
    // With terrain-model heights the height line keeps its id and range and changes only its
    // label.
    const unsigned short heightLabel = heights == ConfigModelC::HS_DTM ? TOK_HEIGHT_DTM : TOK_HEIGHT;
    const auto offsetLine = [this](long id, unsigned short label) {
        return AddLine(id, label, GUI::ComboLineCtrlC::IC_Distance, -OFFSET_RANGE, OFFSET_RANGE);
    };
    const auto heightLine = [this, heightLabel] {
        return AddLine(LINE_HEIGHT, heightLabel, GUI::ComboLineCtrlC::IC_Distance, -HEIGHT_RANGE, HEIGHT_RANGE);
    };
    if (model->IsArcTask()) {
        m_arcOffset = offsetLine(LINE_ARC_OFFSET, TOK_ARC_OFFSET);
        (void)InsertEmptyLine();
        m_heightShift = heightLine();
    } else if (heights == ConfigModelC::HS_INTERPOLATED) {
        m_lineOffset = offsetLine(LINE_OFFSET, TOK_LINE_OFFSET);
        (void)InsertEmptyLine();
        m_heightShift = heightLine();
    } else {
        m_lineOffset = offsetLine(LINE_OFFSET, TOK_LINE_OFFSET);
        m_shiftAlong = offsetLine(LINE_SHIFT, TOK_SHIFT);
        m_heightShift = heightLine();
        (void)InsertEmptyLine();
        // The angle runs over one full circle from 0, so unlike the distances it takes no negative
        // values.
        m_rotation = AddLine(LINE_ROTATION, TOK_ROTATION, GUI::ComboLineCtrlC::IC_Angle, 0.0, 2 * std::numbers::pi);
    }
    EndDraw();
}

GUI::ComboLineCtrlC* RefOffsetDialogC::AddLine(long id, unsigned short label, GUI::ComboLineCtrlC::InputControlT kind,
                                               double minimum, double maximum)
{
    GUI::ComboLineCtrlC* line = ABL::NewValueLine(id, label, kind, minimum, maximum, -1);
    line->SetTextTok(label, GetTxtApplicationId());
    (void)AddCtrl(line); // a new line with an id of its own: never refused
    return line;
}

void RefOffsetDialogC::OnDialogActivated()
{
    // The lines must exist before RefreshControls can fill them. Building at each activation makes
    // the layout follow the current height setting; the values come from the model, since the old
    // lines are gone.
    BuildLines();
    RefreshControls();
    GUI::StandardDialogC::OnDialogActivated();
}

void RefOffsetDialogC::RefreshControls()
{
    if (const RefLineModelC* model = Model()) {
        show(m_lineOffset, model->GetLineOffset());
        show(m_arcOffset, model->GetArcOffset());
        show(m_shiftAlong, model->GetShiftAlong());
        show(m_rotation, model->GetRotation());
        show(m_heightShift, model->GetHeightShift());
    }
    GUI::StandardDialogC::RefreshControls();
}

// Order matters little between the lines, but all must be taken before the caller looks at
// IsModified, as OnF1Pressed does.
void RefOffsetDialogC::UpdateData()
{
    RefLineModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    takeOffset(m_lineOffset, *model, &RefLineModelC::GetLineOffset, &RefLineModelC::SetLineOffset);
    takeOffset(m_arcOffset, *model, &RefLineModelC::GetArcOffset, &RefLineModelC::SetArcOffset);
    takeOffset(m_shiftAlong, *model, &RefLineModelC::GetShiftAlong, &RefLineModelC::SetShiftAlong);
    takeOffset(m_rotation, *model, &RefLineModelC::GetRotation, &RefLineModelC::SetRotation);
    takeOffset(m_heightShift, *model, &RefLineModelC::GetHeightShift, &RefLineModelC::SetHeightShift);
    GUI::StandardDialogC::UpdateData();
}

RefOffsetControllerC::RefOffsetControllerC(GUI::ControllerC* parent, RefLineModelC* model)
{
    if (parent != nullptr) {
        // Has to come before the dialog is made, because the dialog's constructor reads the text
        // application id from this controller.
        SetTxtApplicationId(parent->GetTxtApplicationId());
    }
    (void)SetModel(model); // a controller takes any model
    if (AddDialog(DLG_OFFSETS, new RefOffsetDialogC(this, model))) {
        (void)SetActiveDialog(DLG_OFFSETS, false); // added just above
    }
    const long app = GetTxtApplicationId();
    SetFunctionKey(GUI::FK_F1, GUI::FKDef(app, REF_OFFSET_TOK_KEY_CONT, GUI::FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF2, GUI::FKDef(app, REF_OFFSET_TOK_KEY_CONFIG, GUI::FKDef::FLAG_ENABLED, this));
}

// Replaces whatever offsets the model held with the kept ones. The setters only assign, so loading
// by itself does not mark the model modified.
void RefOffsetControllerC::OnInitController()
{
    GUI::ControllerC::OnInitController();
    RefLineModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    const OffsetsT kept = LoadOffsets();
    model->SetLineOffset(kept.lineOffset);
    model->SetArcOffset(kept.arcOffset);
    model->SetShiftAlong(kept.shiftAlong);
    model->SetRotation(kept.rotation);
    model->SetHeightShift(kept.heightShift);
}

void RefOffsetControllerC::OnF1Pressed()
{
    // The page is read first: this is what brings the last entries into the model and sets the
    // modified flag tested below.
    if (GUI::BaseDialogC* dialog = GetDialog(DLG_OFFSETS)) {
        dialog->UpdateData();
    }
    RefLineModelC* model = Model();
    if (model != nullptr && model->IsModified()) {
        // Cleared so that a second F1 without further edits does not store again.
        model->Modified(false);
        // The offsets only make the next use convenient: the page closes
        // whatever the store answers.
        (void)StoreOffsets({model->GetLineOffset(), model->GetArcOffset(), model->GetShiftAlong(),
                            model->GetRotation(), model->GetHeightShift()});
    }
    (void)Close(GUI::EC_KEY_CONT, false); // a shown step closes
}

// The settings controller is made on first use and then reused. It works on the model's own
// configuration, not on a new one, and offers no defaults key.
void RefOffsetControllerC::OnSHF2Pressed()
{
    RefLineModelC* model = Model();
    auto* application = dynamic_cast<RefLineApplC*>(GetAppBaseHost());
    if (GetController(CONFIG_CONTROLLER_ID) == nullptr && application != nullptr && model != nullptr) {
        GUI::ControllerC* config = application->CreateConfigController(model->GetConfiguration(), false);
        // A controller that was not added is still owned here and is deleted; the activation below
        // then finds none under this id.
        if (config != nullptr && !AddController(CONFIG_CONTROLLER_ID, config, false)) {
            delete config;
        }
    }
    // None made: nothing to show. The settings screen has keys of its own: this screen's are not offered on it.
    (void)SetActiveController(CONFIG_CONTROLLER_ID, true, GUI::ParentKeysT::Hidden);
}

} // namespace REF
