/*
 * Lets the user pick two local points, shows the azimuth between them and hands it to the
 * determination model. The dialog watches both point lists with one handler, which recomputes the
 * azimuth line at a change of either, so that line is the working state and F1 takes what it
 * holds. An empty azimuth line means that there is no valid result. The controller closes the
 * panel on F1 once StoreToModel() has accepted the value. A change of the platform's angle format
 * replaces the line but keeps its value.
 */
#include "DET_CompAzimuthPanel.h"

#include "DET_AngleLines.h"
#include "DET_Messages.h"
#include "DET_PointLists.h"
#include "DET_Texts.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbTransformation.h"
#include "Api/ODM_DbTransformationParam.h"
#include "MAT_Survey.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Config.h"

#include <optional>

namespace DET {

namespace {

constexpr unsigned short TITLE_AZIMUTH = 106;
constexpr unsigned short HELP_AZIMUTH = 107;
constexpr unsigned short LABEL_FROM = 108;
constexpr unsigned short LABEL_TO = 109;
constexpr unsigned short LABEL_AZIMUTH = 158;
constexpr unsigned short LABEL_BEARING = 161;

} // namespace

CompAzimuthDialogC::CompAzimuthDialogC(unsigned short textAppId, DetCrdSysModelC* model)
    : m_text(textAppId), m_toObserver(&CompAzimuthDialogC::OnPointChanged, this),
      m_fromObserver(&CompAzimuthDialogC::OnPointChanged, this),
      m_formatObserver(&CompAzimuthDialogC::OnAngleFormatChanged, this),
      m_from(NewPointList(CTRL_FROM, LABEL_FROM, false, textAppId)),
      m_to(NewPointList(CTRL_TO, LABEL_TO, false, textAppId)), m_azimuth(newAzimuthLine())
{
    // Both point observers are bound to OnPointChanged(), which reads both lists itself and so
    // need not know which one changed. m_text is declared ahead of m_azimuth, so newAzimuthLine()
    // can already use it in the initialiser list.
    SetTxtApplicationId(textAppId);
    (void)SetModel(model);
    SetTitleTok(TITLE_AZIMUTH);
    SetHelpTok(HELP_AZIMUTH);
    (void)InsertEmptyLine(); // lines of their own: taken
    (void)AddCtrl(m_from);
    (void)AddCtrl(m_to);
    (void)InsertEmptyLine();
    (void)AddCtrl(m_azimuth);
    m_toObserver.Attach(m_to->GetSubject());
    m_fromObserver.Attach(m_from->GetSubject());
    m_formatObserver.Attach(GUI::ConfigC::GetFormatAngleHorizSubject());
}

// The angle format subject comes from GUI::ConfigC, not from a line of this dialog, so the
// observer must leave it before the dialog goes.
CompAzimuthDialogC::~CompAzimuthDialogC() { m_formatObserver.Detach(); }

GUI::ComboLineCtrlC* CompAzimuthDialogC::newAzimuthLine() const
{
    GUI::ComboLineCtrlC* line = NewAngleLine(CTRL_AZIMUTH, LABEL_AZIMUTH, LABEL_BEARING, m_text);
    (void)line->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable);
    return line;
}

void CompAzimuthDialogC::OnDialogActivated()
{
    LoadFromModel();
    // Sends a change by hand so that OnPointChanged() computes an azimuth for the points selected
    // at opening. It must follow LoadFromModel(), which may have set the From point.
    m_from->GetSubject()->Notify(GUI::ComboLineCtrlC::EV_CHANGED, CTRL_FROM);
    GUI::StandardDialogC::OnDialogActivated();
}

void CompAzimuthDialogC::LoadFromModel()
{
    const DetCrdSysModelC* model = Model();
    if (!model->GetCtrlPntPairs().empty()) {
        (void)m_from->SelectedPoint(StringC(model->GetCtrlPntPairs().front().GetDestinationPoint().GetPointId()),
                                    false); // not listed: as it was
    }
}

// From is tested before To, so one change brings at most one of the two prompts. Every exit
// without a result empties the azimuth line; otherwise F1 could take a value that belongs to an
// earlier pair of points.
void CompAzimuthDialogC::OnPointChanged(unsigned short event, unsigned long)
{
    if (event != GUI::ComboLineCtrlC::EV_CHANGED) {
        return;
    }
    try {
        const std::optional<SDI::PositionC> from = SelectedPosition(*m_from);
        if (!from.has_value()) {
            (void)ShowDetMessage(MSG_CHOOSE_POINT, m_text);
            (void)SetFocusCtrl(m_from);
            ShowLineValue(*m_azimuth, std::nullopt);
            return;
        }
        const std::optional<SDI::PositionC> to = SelectedPosition(*m_to);
        if (!to.has_value()) {
            (void)ShowDetMessage(MSG_CHOOSE_POINT, m_text);
            (void)SetFocusCtrl(m_to);
            ShowLineValue(*m_azimuth, std::nullopt);
            return;
        }
        double azimuth = 0;
        double grade = 0;
        double slope = 0;
        double horizontal = 0;
        double height = 0;
        const long code = MAT::Inverse(azimuth, grade, slope, horizontal, height, *from, *to, MAT::DIST_GRID, 0, 0, 0);
        // A result for the plane is enough, with or without a height. Any other code shows an
        // empty line.
        ShowLineValue(*m_azimuth, code == MAT::RC_PLANE || code == MAT::RC_PLANE_AND_HEIGHT
                                      ? std::optional<double>(azimuth)
                                      : std::nullopt);
    } catch (const ODM::DbErrorC& error) {
        ShowLineValue(*m_azimuth, std::nullopt);
        ShowDbError(error);
    }
}

void CompAzimuthDialogC::OnAngleFormatChanged(unsigned short, unsigned long)
{
    // The value is read before the old line is deleted. An empty line gives an empty optional, and
    // the new line is then empty too.
    const std::optional<double> kept = LineValue(*m_azimuth);
    if (RemoveCtrl(m_azimuth)) {
        delete m_azimuth; // handed back
    }
    (void)InsertEmptyLine();
    m_azimuth = newAzimuthLine();
    (void)AddCtrl(m_azimuth); // a new line: taken
    ShowLineValue(*m_azimuth, kept);
}

// Without an azimuth the model stays untouched and the false result keeps the panel open.
bool CompAzimuthDialogC::StoreToModel()
{
    const std::optional<double> azimuth = LineValue(*m_azimuth);
    if (!azimuth.has_value()) {
        ShowAppMessage(MSG_NO_AZIMUTH);
        return false;
    }
    DetCrdSysModelC* model = Model();
    model->SetKnownAzimuth(*azimuth);
    model->SetPlaneRotation(*azimuth);
    return true;
}

CompAzimuthPanelControllerC::CompAzimuthPanelControllerC(unsigned long textAppId, DetCrdSysModelC* model)
{
    const auto app = static_cast<long>(textAppId);
    SetTxtApplicationId(app);
    SetFunctionKey(GUI::FK_F1, FKDef(app, TXT::CONT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF6, FKDef(0, ABL::TOK_QUIT, FKDef::FLAG_ENABLED, this));
    (void)SetModel(model);
    (void)AddDialog(DLG_AZIMUTH, new CompAzimuthDialogC(static_cast<unsigned short>(textAppId), model));
    (void)SetActiveDialog(DLG_AZIMUTH, false);
}

void CompAzimuthPanelControllerC::OnF1Pressed()
{
    if (GetAzimuthDialog()->StoreToModel()) {
        (void)Close(GUI::EC_KEY_CONT, false);
    }
}

} // namespace DET
