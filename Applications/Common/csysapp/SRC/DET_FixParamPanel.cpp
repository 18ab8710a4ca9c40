/*
 * Runs the panel in which the user fixes or frees the parameters of a 3D Helmert transformation.
 * The dialog moves values between its lines and the model and reports focus changes through its
 * subject; the controller listens there, stores the lines and sets F4 to match. The controller
 * reads the flags from the model, not from the lines, so a store has to come before it looks at
 * them.
 */
#include "DET_FixParamPanel.h"

#include "DET_Texts.h"

#include "Api/ODM_DbTransformation.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "Api/ODM_DbTransformationParam.h"
#include "uikit/GUI_ComboLine.h"

namespace DET {

namespace {

constexpr unsigned short FIX_TITLE = 61;
constexpr unsigned short FIX_HELP = 62;
constexpr unsigned short FIX_KEY_FIX = 18;
constexpr unsigned short FIX_KEY_FREE = 19;

} // namespace

FixParamDialogC::FixParamDialogC(unsigned long textAppId, DetCrdSysModelC* model)
    : m_lines(static_cast<unsigned short>(textAppId)), m_scaleObserver(&FixParamDialogC::OnScaleEdited, this)
{
    SetTxtApplicationId(static_cast<long>(textAppId));
    (void)SetModel(model);
    SetTitleTok(FIX_TITLE);
    SetHelpTok(FIX_HELP);
    m_lines.AddTo(*this, true);
    // An entry in the scale line is passed on as if that line had got the focus, so the controller
    // stores it and refreshes F4 at once.
    m_scaleObserver.Attach(m_lines.Line(Helmert3dLinesC::LINE_SCALE)->GetSubject());
}

ODM::DbHelmert3dTrfParamC FixParamDialogC::CurrentParameters() const
{
    // The kind is tested before the cast; with no transformation, or one of another kind, the
    // caller gets default parameters. The result is a copy, so a change to it counts once it is
    // set back.
    const ODM::DbTransformationC* t = Model()->GetTransformation();
    const auto* p = t != nullptr && t->GetTransformationKind() == ODM::TRF_Helmert3d
                        ? dynamic_cast<const ODM::DbHelmert3dTrfParamC*>(t->GetTransformationParameters())
                        : nullptr;
    return p != nullptr ? ODM::DbHelmert3dTrfParamC(*p) : ODM::DbHelmert3dTrfParamC();
}

void FixParamDialogC::OnDialogActivated()
{
    LoadFromModel();
    GUI::StandardDialogC::OnDialogActivated();
}

void FixParamDialogC::LoadFromModel()
{
    m_lines.Show(CurrentParameters());
}

bool FixParamDialogC::StoreToModel()
{
    // Starting from the model's parameters keeps the value behind an empty line, because Store
    // writes values just for the filled lines.
    ODM::DbHelmert3dTrfParamC parameters = CurrentParameters();
    m_lines.Store(parameters);
    Model()->GetTransformation()->SetTransformationParameters(&parameters);
    Model()->Modified(true);
    return Model()->IsModified();
}

void FixParamDialogC::OnChildFocusGot(unsigned short id)
{
    m_focus.Notify(id, 0);
}

void FixParamDialogC::OnScaleEdited(unsigned short event, unsigned long)
{
    if (event == GUI::ComboLineCtrlC::EV_ENTERED) {
        m_focus.Notify(Helmert3dLinesC::LINE_SCALE, 0);
    }
}

// The copy must be taken before the dialog can store anything, as a store changes the model's own
// transformation.
FixParamPanelControllerC::FixParamPanelControllerC(long textAppId, DetCrdSysModelC* model)
    : m_saved(model->GetTransformation() != nullptr ? new ODM::DbTransformationC(*model->GetTransformation())
                                                    : nullptr),
      m_focusObserver(&FixParamPanelControllerC::OnFocus, this)
{
    SetTxtApplicationId(textAppId);
    (void)SetModel(model);
    SetFunctionKey(GUI::FK_F1, FKDef(textAppId, TXT::CONT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF6, FKDef(0, ABL::TOK_QUIT, FKDef::FLAG_ENABLED, this));
    HideFunctionKey(GUI::FK_F4);
    auto* dialog = new FixParamDialogC(static_cast<unsigned long>(textAppId), model);
    (void)AddDialog(DLG_FIX, dialog); // the first dialog: taken
    (void)SetActiveDialog(DLG_FIX, false);
    m_focusObserver.Attach(dialog->GetFocusSubject());
}

FixParamPanelControllerC::~FixParamPanelControllerC() = default;

void FixParamPanelControllerC::showF4()
{
    if (m_line >= Helmert3dLinesC::LINE_DX && m_line <= Helmert3dLinesC::LINE_SCALE) {
        const bool fixed = (GetFixDialog()->CurrentParameters().GetFlags() & Helmert3dLinesC::FlagOf(m_line)) != 0;
        SetFunctionKey(GUI::FK_F4, FKDef(GetTxtApplicationId(), fixed ? FIX_KEY_FREE : FIX_KEY_FIX, FKDef::FLAG_ENABLED, this));
    } else if (m_line == Helmert3dLinesC::LINE_MODEL_KIND) {
        HideFunctionKey(GUI::FK_F4);
    }
    ActivateFunctionKeys();
}

void FixParamPanelControllerC::OnFocus(unsigned short id, unsigned long)
{
    // showF4 reads m_line and the model's flags, so both must be up to date before it runs.
    m_line = id;
    (void)GetFixDialog()->StoreToModel();
    showF4();
}

void FixParamPanelControllerC::OnF1Pressed()
{
    (void)GetFixDialog()->StoreToModel();
    (void)Close(GUI::EC_KEY_CONT, false);
}

void FixParamPanelControllerC::OnF4Pressed()
{
    FixParamDialogC* dialog = GetFixDialog();
    (void)dialog->StoreToModel();
    if (m_line < Helmert3dLinesC::LINE_DX || m_line > Helmert3dLinesC::LINE_SCALE) {
        showF4();
        return;
    }
    // Fixing keeps the stored value; freeing keeps it too, unused.
    ODM::DbHelmert3dTrfParamC parameters = dialog->CurrentParameters();
    // XOR flips the one bit: with flags 1 (dX fixed) and F4 on dY, FlagOf gives 2 and the flags
    // become 3. LoadFromModel then shows dY's stored value; a second F4 brings the flags back to 1
    // and empties the line.
    parameters.SetFlags(static_cast<unsigned short>(parameters.GetFlags() ^ Helmert3dLinesC::FlagOf(m_line)));
    Model()->GetTransformation()->SetTransformationParameters(&parameters);
    dialog->LoadFromModel();
    showF4();
}

void FixParamPanelControllerC::OnControllerClosed(long kind)
{
    if (kind != GUI::EC_KEY_CONT) {
        Model()->SetTransformation(m_saved.get());
    }
    GUI::ControllerC::OnControllerClosed(kind);
}

} // namespace DET
