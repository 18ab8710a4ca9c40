/*
 * Lets the user edit the coordinate quality and DOP limits of one configuration set. The model
 * gathers the values from two places on load and writes them back to both, while the dialog works
 * on the copies in the model. RefreshControls moves model values to the lines, UpdateData moves
 * what the user changed back, and ApplyStates locks a limit whose choice is off. A configured
 * real-time output overrides the shown CQ check without touching the model. The controller creates
 * model and page and leaves the page flow to its base class.
 */
#include "GBL_ConfigQualityControl.h"
#include "ABL_ConfigScreenKeys.h"

#include "GBL_Assert.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_PositionConfig.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_OnOffLine.h"
#include "appframe/ABL_ValueLine.h"

namespace GBL {

namespace {

constexpr unsigned short CONFIG_QUALITY_CONTROL_TOK_CAPTION = 7546;
constexpr unsigned short CONFIG_QUALITY_CONTROL_TOK_TITLE = 7183;
constexpr unsigned short CONFIG_QUALITY_CONTROL_TOK_HELP = 7184;
constexpr unsigned short TOK_CQ_CONTROL = 7188;
constexpr unsigned short TOK_CQ_MAXIMUM = 7190;
constexpr unsigned short TOK_DOP_KIND = 7191;
constexpr unsigned short CONFIG_QUALITY_CONTROL_TOK_DOP_LIMIT = 7189;
constexpr unsigned short TOK_POSITION_SWITCH = 7187;
using ABL::TOK_QUIT;
// The second number is the item's id and equals the CQControlT value, so UpdateData can cast the
// selected id straight back.
constexpr ABL::ChoiceItemsT CONFIG_QUALITY_CONTROL_CQ_CONTROLS = {{6637, ConfigC::CQ_Off},
                                           {7194, ConfigC::CQ_Position},
                                           {7193, ConfigC::CQ_Height},
                                           {7192, ConfigC::CQ_PositionAndHeight}};
// By the DOP kinds of the position engine: 1 PDOP, 2 GDOP, 3 HDOP, 4 VDOP.
constexpr ABL::ChoiceItemsT DOP_KINDS = {{6637, 0}, {7197, 2}, {7195, 1}, {7196, 3}, {7198, 4}};
constexpr ABL::ChoiceItemsT CONFIG_QUALITY_CONTROL_YES_NO = {{ABL::OnOffLineCtrlC::TOK_YES, 1}, {ABL::OnOffLineCtrlC::TOK_NO, 0}};
constexpr double CQ_MAXIMUM_MIN = 0.001;
constexpr double CQ_MAXIMUM_MAX = 99.999;
constexpr double DOP_LIMIT_MIN = 2.0;
constexpr double DOP_LIMIT_MAX = 20.0;

// Without a configurator this reports no real-time output, so the CQ lines stay editable.
bool realTimeOutputConfigured()
{
    QCF::CorvoConfiguratorC* configurator = QMN::CorvoSystemAccessorC::getCorvoConfigurator();
    return configurator != nullptr && configurator->isRtmeOutConfigured();
}

} // namespace

// ----- model -----

bool QualityControlModelC::LoadConfigData()
{
    CCF::ConfigSetProxyPtrT proxy = GetConfigSetProxy();
    ConfigC* config = ConfigC::Instance();
    (void)Expect(config->Load(proxy), __FILE__, __LINE__, "poConfig->Load( poConfigSetProxy )");
    // Read whether or not the load succeeded: a failed load goes through Expect but does not end
    // the method, unlike an unreadable position item below.
    m_cqControl = config->GetCQControl();
    m_cqMaximum = config->GetCQMaximum();

    QCF::PositionConfigC position;
    if (position.get(proxy) != CPI::RC_OK) {
        return false;
    }
    m_dopLimitKind = position.getEngineMode();
    m_dopLimit = position.getModeThreshold();
    m_positionSwitch = position.getEngineFlag();
    return true;
}

bool QualityControlModelC::StoreConfigData()
{
    CCF::ConfigSetProxyPtrT proxy = GetConfigSetProxy();
    ConfigC* config = ConfigC::Instance();
    config->SetCQControl(m_cqControl);
    config->SetCQMaximum(m_cqMaximum);
    // The result is kept and not returned at once, so the position item is still tried when the CQ
    // store is refused.
    const bool cqStored = Expect(config->Store(proxy), __FILE__, __LINE__, "poConfig->Store( poConfigSetProxy )");

    QCF::PositionConfigC position;
    // The item is read again so that activating it changes three fields and carries the rest as
    // the set holds them. If the read fails the method returns false, although the CQ store has
    // already been tried.
    if (position.get(proxy) != CPI::RC_OK) {
        return false;
    }
    position.setEngineMode(m_dopLimitKind);
    position.setModeThreshold(m_dopLimit);
    position.setEngineFlag(m_positionSwitch);
    const bool activated = Expect(position.activate(proxy, true) == CPI::RC_OK, __FILE__, __LINE__,
                                  "RC_OK == oPositionConfig.activate( poConfigSetProxy )");
    return cqStored && activated;
}

// ----- dialog -----

QualityControlDialogC::QualityControlDialogC(QualityControlModelC* model)
    : m_cqControl(ABL::NewChoiceLine(LINE_CQ_CONTROL, TOK_CQ_CONTROL, CONFIG_QUALITY_CONTROL_CQ_CONTROLS)),
      m_cqMaximum(ABL::NewValueLine(LINE_CQ_MAXIMUM, TOK_CQ_MAXIMUM, GUI::ComboLineCtrlC::IC_Distance, CQ_MAXIMUM_MIN,
                                    CQ_MAXIMUM_MAX, 3)),
      m_dopKind(ABL::NewChoiceLine(LINE_DOP_KIND, TOK_DOP_KIND, DOP_KINDS)),
      m_dopLimit(ABL::NewValueLine(LINE_DOP_LIMIT, CONFIG_QUALITY_CONTROL_TOK_DOP_LIMIT, GUI::ComboLineCtrlC::IC_Float, DOP_LIMIT_MIN,
                                   DOP_LIMIT_MAX, -1)),
      m_positionSwitch(ABL::NewChoiceLine(LINE_POSITION_SWITCH, TOK_POSITION_SWITCH, CONFIG_QUALITY_CONTROL_YES_NO)),
      m_cqControlObserver(&QualityControlDialogC::OnChoiceChanged, this),
      m_dopKindObserver(&QualityControlDialogC::OnChoiceChanged, this)
{
    SetCaptionTok(CONFIG_QUALITY_CONTROL_TOK_CAPTION);
    SetTitleTok(CONFIG_QUALITY_CONTROL_TOK_TITLE);
    SetHelpTok(CONFIG_QUALITY_CONTROL_TOK_HELP);
    (void)AddCtrl(m_cqControl); // new lines with ids of their own: never refused
    (void)AddCtrl(m_cqMaximum);
    (void)InsertEmptyLine();
    (void)AddCtrl(m_dopKind);
    (void)AddCtrl(m_dopLimit);
    (void)InsertEmptyLine();
    (void)AddCtrl(m_positionSwitch);
    m_cqControlObserver.Attach(m_cqControl->GetSubject());
    m_dopKindObserver.Attach(m_dopKind->GetSubject());
    (void)SetModel(model); // a page takes any model
    RefreshControls();
}

QualityControlDialogC::~QualityControlDialogC()
{
    // Detached while the lines still exist; the base dialog, which holds them, is destroyed after
    // this body.
    m_cqControlObserver.Detach();
    m_dopKindObserver.Detach();
}

void QualityControlDialogC::RefreshControls()
{
    if (const QualityControlModelC* model = Model()) {
        // Only the line is set to off. The model keeps its own CQ control, and the locked lines
        // give the user no way to change it.
        if (realTimeOutputConfigured()) {
            ABL::SelectChoice(m_cqControl, ConfigC::CQ_Off);
            ABL::SetLineEditable(m_cqControl, false);
            ABL::SetLineEditable(m_cqMaximum, false);
        } else {
            ABL::SelectChoice(m_cqControl, model->GetCQControl());
            ABL::SetLineEditable(m_cqControl, true);
            ABL::ShowValue(m_cqMaximum, model->GetCQMaximum());
            // Opened here even when the check is off; ApplyStates, which OnShow runs, locks it
            // again in that case.
            ABL::SetLineEditable(m_cqMaximum, true);
        }
        ABL::SelectChoice(m_dopKind, model->GetDopLimitKind());
        ABL::ShowValue(m_dopLimit, model->GetDopLimit());
        ABL::SelectChoice(m_positionSwitch, model->GetPositionSwitch() ? 1 : 0);
    }
    GUI::StandardDialogC::RefreshControls();
}

void QualityControlDialogC::UpdateData()
{
    QualityControlModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    // A change to either line writes both, so control and maximum in the model match what is
    // shown. With only the maximum changed, from 0.050 to 0.030, the control is written again with
    // its old value.
    if (m_cqControl->GetChangedByUser() || m_cqMaximum->GetChangedByUser()) {
        model->SetCQControl(static_cast<ConfigC::CQControlT>(ABL::SelectedChoice(m_cqControl)));
        model->SetCQMaximum(ABL::ValueOf(m_cqMaximum));
        model->Modified(true);
    }
    if (m_dopKind->GetChangedByUser() || m_dopLimit->GetChangedByUser()) {
        model->SetDopLimitKind(static_cast<uint8_t>(ABL::SelectedChoice(m_dopKind)));
        model->SetDopLimit(static_cast<float>(ABL::ValueOf(m_dopLimit)));
        model->Modified(true);
    }
    if (m_positionSwitch->GetChangedByUser()) {
        model->SetPositionSwitch(ABL::SelectedChoice(m_positionSwitch) != 0);
        model->Modified(true);
    }
}

void QualityControlDialogC::OnShow()
{
    GUI::StandardDialogC::OnShow();
    ApplyStates();
}

void QualityControlDialogC::OnChoiceChanged(unsigned short, unsigned long param)
{
    // Only the two choices that govern another line matter here.
    if (static_cast<long>(param) == LINE_CQ_CONTROL || static_cast<long>(param) == LINE_DOP_KIND) {
        ApplyStates();
    }
}

void QualityControlDialogC::ApplyStates()
{
    // Off locks the maximum, and DOP kind 0 locks the DOP limit; choosing GDOP, id 2, opens the
    // limit again.
    ABL::SetLineEditable(m_cqMaximum, ABL::SelectedChoice(m_cqControl) != ConfigC::CQ_Off);
    ABL::SetLineEditable(m_dopLimit, ABL::SelectedChoice(m_dopKind) != 0);
}

// ----- controller -----

QualityControlControllerC::QualityControlControllerC() : ABL::ConfigPageControllerC(new QualityControlModelC)
{
    // SHIFT F6 closes the controller with EC_KEY_QUIT, storing nothing.
    SetFunctionKey(GUI::FK_SHF6, FKDef(0, TOK_QUIT, FKDef::FLAG_ENABLED, this));
}

GUI::StandardDialogC* QualityControlControllerC::CreatePage(ABL::ConfigModelC* model) const
{
    // A model of another kind becomes null here; the page then shows no values and UpdateData
    // returns at once.
    return new QualityControlDialogC(dynamic_cast<QualityControlModelC*>(model));
}

} // namespace GBL
