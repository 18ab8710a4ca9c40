/*
 * Edits the kind and angle of the angle offset, which live both in the configuration and in the
 * model. The controller calls Fill once at the start; later the angle line changes by typing, by
 * TakeReading with a device azimuth, or by ShowModelAngle after the deviation page. Store is the
 * way back: the configuration is written first, and the model follows only when that succeeded.
 */
#include "GBL_HPntExtAngleOffset.h"

#include "GBL_Assert.h"
#include "GBL_HPntDeviceDeviation.h"

#include "Owi/Qdv/QDV_Data.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_Desktop.h"

#include <numbers>

namespace GBL {

namespace {

constexpr unsigned short TOK_KIND = 5220;
constexpr unsigned short TOK_ANGLE = 7831;
// No angle offset, typed, taken from the device.
constexpr ABL::ChoiceItemsT H_PNT_EXT_ANGLE_OFFSET_ANGLE_OFFSET_KINDS = {{6637, 0}, {5216, 1}, {5214, 2}};
// Angles are in radians, so the line takes up to one full turn either way.
constexpr double ANGLE_LIMIT = 2.0 * std::numbers::pi;

} // namespace

HPntExtAngleOffsetDlgC::HPntExtAngleOffsetDlgC(HiddenPtModelC* model)
    : m_kind(ABL::NewChoiceLine(LINE_KIND, TOK_KIND, H_PNT_EXT_ANGLE_OFFSET_ANGLE_OFFSET_KINDS)),
      m_angle(ABL::NewValueLine(LINE_ANGLE, TOK_ANGLE, GUI::ComboLineCtrlC::IC_Angle, -ANGLE_LIMIT, ANGLE_LIMIT, -1)),
      m_kindObserver(&HPntExtAngleOffsetDlgC::OnKindChanged, this),
      m_device(*this, [this](const QDV::QDV_DATA& reading) { TakeReading(reading); })
{
    SetTitleTok(TOK_TITLE);
    SetHelpTok(TOK_HELP);
    SetColonPosLong(COLON_POS);
    (void)GUI::ModelHandlerC::SetModel(model); // a hidden-point model always takes
    (void)InsertEmptyLine();
    (void)Expect(AddCtrl(m_kind), __FILE__, __LINE__, "AddCtrl( m_poAngleOffsetKindCtrl )");
    (void)Expect(AddCtrl(m_angle), __FILE__, __LINE__, "AddCtrl( m_poAngleOffsetCtrl )");
    m_kindObserver.Attach(m_kind->GetSubject());
}

HPntExtAngleOffsetDlgC::~HPntExtAngleOffsetDlgC()
{
    // Detached before the members and the dialog's base go, so that no change of the kind can call
    // into a half-destroyed dialog.
    m_kindObserver.Detach();
}

void HPntExtAngleOffsetDlgC::Fill()
{
    const auto* model = static_cast<const HiddenPtModelC*>(GetModel());
    const long kind = model->GetConfigModel()->GetAngleOffsetKind();
    ABL::SelectChoice(m_kind, kind);
    ABL::ShowValue(m_angle, kind != 0 ? model->GetAngleOffset() : 0.0);
    // Called directly as well, so that the line's state fits the kind even if selecting it
    // announced no change.
    followKind();
}

void HPntExtAngleOffsetDlgC::ShowModelAngle()
{
    ABL::ShowValue(m_angle, static_cast<const HiddenPtModelC*>(GetModel())->GetAngleOffset());
}

void HPntExtAngleOffsetDlgC::followKind()
{
    ABL::SetLineEditable(m_angle, ABL::SelectedChoice(m_kind) != 0);
}

void HPntExtAngleOffsetDlgC::OnKindChanged(unsigned short, unsigned long)
{
    followKind();
}

void HPntExtAngleOffsetDlgC::OnDialogActivated()
{
    GUI::StandardDialogC::OnDialogActivated();
    // Each activation hands over the configuration again, so the device is followed by the
    // settings of that moment and not by those from when the page was made.
    m_device.Follow(*static_cast<const HiddenPtModelC*>(GetModel())->GetConfigModel());
}

void HPntExtAngleOffsetDlgC::TakeReading(const QDV::QDV_DATA& reading)
{
    // With kind 0 the angle line is locked, so a reading must not change it; a reading without a
    // valid azimuth is dropped too.
    if (reading.azimuthValid != 0 && ABL::SelectedChoice(m_kind) != 0) {
        ABL::ShowValue(m_angle, HPntDeviceDataC::OneTurn(reading.azimuth));
    }
}

bool HPntExtAngleOffsetDlgC::Store()
{
    auto* model = static_cast<HiddenPtModelC*>(GetModel());
    HiddenPtConfigModelC& config = *model->GetConfigModel();
    const double angle = ABL::ValueOf(m_angle);
    // Remembered before the setters overwrite them. If kind 1 with 0.5 is stored and 2 with 0.8 is
    // entered, a failed write puts 1 and 0.5 back into the configuration while the lines go on
    // showing 2 and 0.8.
    const long storedKind = config.GetAngleOffsetKind();
    const double storedAngle = config.GetAngleOffset();
    config.SetAngleOffsetKind(ABL::SelectedChoice(m_kind));
    // The angle is kept even for kind 0: with 0.5 left in the line, the configuration stores 0.5
    // while the model gets 0.
    config.SetAngleOffset(angle);
    if (!config.StoreConfigData()) {
        // The measurement screen reads the configuration: it keeps what is stored.
        config.SetAngleOffsetKind(storedKind);
        config.SetAngleOffset(storedAngle);
        return false;
    }
    // "None" adds no angle, whatever the disabled line still shows.
    model->SetAngleOffset(config.GetAngleOffsetKind() != 0 ? angle : 0.0);
    return true;
}

HPntExtAngleOffsetCtrlC::HPntExtAngleOffsetCtrlC(HiddenPtModelC* model) : m_dialog(new HPntExtAngleOffsetDlgC(model))
{
    (void)Expect(SetModel(model), __FILE__, __LINE__, "SetModel( poModel )");
}

void HPntExtAngleOffsetCtrlC::OnInitController()
{
    (void)Expect(AddDialog(DLG_ANGLE_OFFSET, m_dialog), __FILE__, __LINE__, "AddDialog( 0, m_poDialog )");
    (void)Expect(SetActiveDialog(DLG_ANGLE_OFFSET), __FILE__, __LINE__, "SetActiveDialog( 0 )");
    SetFunctionKey(GUI::FK_F1, FKDef(TOK_STORE, this));
    SetFunctionKey(GUI::FK_F5, FKDef(TOK_DEVIATION, this));
    m_dialog->Fill();
}

void HPntExtAngleOffsetCtrlC::OnF1Pressed()
{
    if (!m_dialog->Store()) {
        // The settings were not written: the page stays with what was entered.
        GUI::DesktopC::Instance()->MessageShow(ABL::MSG_NOT_STORED);
        return;
    }
    (void)Close(1, false); // refused only when closed already
}

void HPntExtAngleOffsetCtrlC::OnF5Pressed()
{
    // The deviation page works on the same model, which is how its angle gets back here: it is
    // read from the model after the page has closed.
    auto* page = new DeviceDeviationCtrlC(static_cast<HiddenPtModelC*>(GetModel()));
    if (!Expect(AddController(CTRL_DEVIATION, page), __FILE__, __LINE__, "AddController( 1, poDeviationCtrl )")) {
        // A page that was not added has no owner yet, so it is deleted here.
        delete page;
        return;
    }
    // The deviation page's keys alone.
    (void)Expect(SetActiveController(CTRL_DEVIATION, true, GUI::ParentKeysT::Hidden), __FILE__, __LINE__, "SetActiveController( 1 )");
}

void HPntExtAngleOffsetCtrlC::OnActiveControllerClosed(long id, long code)
{
    (void)DestroyController(id); // the closed page goes
    // Code 1 means that the deviation was taken into the model; after another code the angle line
    // keeps what it shows.
    if (id == CTRL_DEVIATION && code == 1) {
        m_dialog->ShowModelAngle();
    }
}

} // namespace GBL
