/*
 * Moves a configuration set's antenna item between the set and an input page. The model reads the
 * item, the set's real-time mode and the sensor state in one load, and the dialog fills its lines
 * from that snapshot. Edits stay in the lines until UpdateData copies them into the model, whose
 * store then writes the item back. The two offset lines take another path: they come from the
 * antenna chosen in the list and are not written to the item. Choosing an antenna also proposes
 * new values for both heights.
 */
#include "GBL_ConfigAntenna.h"
#include "ABL_ConfigScreenKeys.h"

#include "GBL_Assert.h"
#include "GBL_ConfigRealTimeModeModel.h"
#include "Cdt/Cdt_Fil/CDT_FIL_ListRecords.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaData.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_SystemState.h"
#include "appframe/ABL_ValueLine.h"

namespace GBL {

namespace {

constexpr unsigned short CONFIG_ANTENNA_TOK_CAPTION = 7546;
constexpr unsigned short CONFIG_ANTENNA_TOK_TITLE = 6731;
constexpr unsigned short CONFIG_ANTENNA_TOK_HELP = 6730;
constexpr unsigned short TOK_STATIC_HEIGHT = 6732;
constexpr unsigned short TOK_VERTICAL_OFFSET = 6733;
constexpr unsigned short TOK_MEAS_TYPE = 6734;
constexpr unsigned short TOK_HORIZONTAL_OFFSET = 6735;
constexpr unsigned short TOK_MOVING_HEIGHT = 6738;
using ABL::TOK_QUIT;
constexpr ABL::ChoiceItemsT MEAS_TYPES = {{6737, ConfigAntennaDlgC::MT_Vertical}, {6736, ConfigAntennaDlgC::MT_Slope}};
constexpr double HEIGHT_MIN = 0.0;
constexpr double HEIGHT_MAX = 100.0;
constexpr long CONFIG_ANTENNA_USER_DECIMALS = -1;

// Builds the height lines and, through newOffsetLine, the offset lines, so that they share one
// input kind and one decimals setting and differ just in id, label and range.
GUI::ComboLineCtrlC* newAntennaDistanceLine(long id, unsigned short label, double minimum, double maximum)
{
    return ABL::NewValueLine(id, label, GUI::ComboLineCtrlC::IC_Distance, minimum, maximum, CONFIG_ANTENNA_USER_DECIMALS);
}

// A line that only shows the antenna list's value, empty without one.
GUI::ComboLineCtrlC* newOffsetLine(long id, unsigned short label)
{
    // An offset may lie on either side of its reference, so the range runs from -100 to 100, where
    // a height starts at 0.
    GUI::ComboLineCtrlC* line = newAntennaDistanceLine(id, label, -HEIGHT_MAX, HEIGHT_MAX);
    (void)line->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a valid state
    // Needed because showOffset empties the line when no antenna is chosen.
    line->SetEmptyAllowed(true);
    return line;
}

// Takes a pointer so that a missing antenna (null, empty line) stays distinct from a real offset
// of 0, which is shown as a number.
void showOffset(GUI::ComboLineCtrlC* line, const float* offset)
{
    if (offset != nullptr) {
        ABL::ShowValue(line, *offset);
    } else {
        line->GetValueInputCtrl()->SetEmpty();
    }
}

} // namespace

// ----- model -----

bool ConfigAntennaModelC::LoadConfigData()
{
    const CCF::ConfigSetProxyPtrT proxy = GetConfigSetProxy();
    (void)Expect(m_antenna.get(proxy) == CPI::RC_OK, __FILE__, __LINE__, "RC_OK == m_oAntennaConfig.get( poProxy )");
    // The real-time mode of the set being edited, not of the active one.
    ConfigRealTimeModeModelC realTime;
    // The temporary model must have the proxy before its load, which reads the mode from that set.
    realTime.SetConfigSetProxy(proxy);
    // If the real-time mode cannot be read, the set counts as not being a reference, and the
    // moving height stays visible.
    m_reference = realTime.LoadConfigData() && realTime.GetRealTimeMode() == ConfigRealTimeModeModelC::RTM_Reference;
    // Sampled once per load: a sensor activated later does not lock the page until the model is
    // loaded again.
    m_readOnly = ABL::SystemStateC::Instance()->IsSensorActivated();
    return true;
}

bool ConfigAntennaModelC::StoreConfigData()
{
    return Expect(m_antenna.activate(GetConfigSetProxy(), true) == CPI::RC_OK, __FILE__, __LINE__,
                  "RC_OK == m_oAntennaConfig.activate( poProxy, true )");
}

// ----- dialog -----

ConfigAntennaDlgC::ConfigAntennaDlgC(ConfigAntennaModelC* model)
    : m_antenna(new AntennaComboLineC),
      m_staticHeight(newAntennaDistanceLine(LINE_STATIC_HEIGHT, TOK_STATIC_HEIGHT, HEIGHT_MIN, HEIGHT_MAX)),
      m_verticalOffset(newOffsetLine(LINE_VERTICAL_OFFSET, TOK_VERTICAL_OFFSET)),
      m_measType(ABL::NewChoiceLine(LINE_MEAS_TYPE, TOK_MEAS_TYPE, MEAS_TYPES)),
      m_horizontalOffset(newOffsetLine(LINE_HORIZONTAL_OFFSET, TOK_HORIZONTAL_OFFSET)),
      m_movingHeight(newAntennaDistanceLine(LINE_MOVING_HEIGHT, TOK_MOVING_HEIGHT, HEIGHT_MIN, HEIGHT_MAX)),
      m_antennaObserver(&ConfigAntennaDlgC::OnAntennaChanged, this),
      m_measTypeObserver(&ConfigAntennaDlgC::OnMeasTypeChanged, this)
{
    SetCaptionTok(CONFIG_ANTENNA_TOK_CAPTION);
    SetTitleTok(CONFIG_ANTENNA_TOK_TITLE);
    SetHelpTok(CONFIG_ANTENNA_TOK_HELP);
    // The other lines get their ids from the builders; this one is created bare and needs its id
    // before it is added.
    m_antenna->SetId(LINE_ANTENNA);
    m_antenna->SetAntennaKind(AntennaComboLineC::AK_Receiver);
    if (model != nullptr) {
        m_antenna->SetConfigSetProxy(model->GetConfigSetProxy());
    }
    (void)AddCtrl(m_antenna); // new lines with ids of their own: never refused
    (void)InsertEmptyLineHalf();
    (void)AddCtrl(m_staticHeight);
    (void)InsertEmptyLineHalf();
    (void)AddCtrl(m_verticalOffset);
    (void)InsertEmptyLineHalf();
    (void)AddCtrl(m_measType);
    (void)AddCtrl(m_horizontalOffset);
    (void)InsertEmptyLine();
    (void)AddCtrl(m_movingHeight);
    // Both lines exist from the initializer list on, so their subjects can be observed here.
    m_antennaObserver.Attach(m_antenna->GetSubject());
    m_measTypeObserver.Attach(m_measType->GetSubject());
    (void)SetModel(model); // a page takes any model
    // The lines are filled from the model, so this has to follow SetModel; without a model it
    // leaves them as built.
    RefreshControls();
}

ConfigAntennaDlgC::~ConfigAntennaDlgC()
{
    // Detached while the lines still exist, so that no change event reaches a dialog that is being
    // taken down.
    m_antennaObserver.Detach();
    m_measTypeObserver.Detach();
}

bool ConfigAntennaDlgC::ShowOffsets()
{
    // The antenna is kept in a local because the offsets pointer below leads into its record. A
    // null at any stage, antenna or data, ends as null offsets: both lines are emptied and the
    // result is false.
    AntennaMgtModelC::AntennaPtrT antenna = m_antenna->GetAntenna();
    QCF::ANT::AntennaDataC* data = antenna ? antenna->getData() : nullptr;
    const CDT::FIL::AntennaOffsetT* offsets = data != nullptr ? &data->getRecord()->offset : nullptr;
    showOffset(m_verticalOffset, offsets != nullptr ? &offsets->height1 : nullptr);
    showOffset(m_horizontalOffset, offsets != nullptr ? &offsets->height2 : nullptr);
    return offsets != nullptr;
}

void ConfigAntennaDlgC::RefreshControls()
{
    if (const ConfigAntennaModelC* model = Model()) {
        (void)ShowOffsets(); // without an antenna both lines stay empty
        const QCF::AntennaConfigC& item = model->GetAntennaHeights();
        ABL::ShowValue(m_staticHeight, item.getStaticHeight().height);
        ABL::ShowValue(m_movingHeight, item.getMovingHeight().height);
        // The static height's flag decides the type shown for the whole page; the moving height's
        // own flag is not consulted. A vertical measurement hides the horizontal offset, a slope
        // one shows it.
        const bool vertical = item.getStaticHeight().vertical;
        ABL::SelectChoice(m_measType, vertical ? MT_Vertical : MT_Slope);
        m_horizontalOffset->SetInvisible(vertical);
        m_movingHeight->SetInvisible(model->IsReference());
        // Runs after the values are filled in, so a locked page still shows them. The cast gives
        // the braced list a single element type, which the loop needs to deduce it.
        if (model->IsReadOnly()) {
            for (GUI::ComboLineCtrlC* line :
                 {static_cast<GUI::ComboLineCtrlC*>(m_antenna), m_staticHeight, m_verticalOffset, m_measType,
                  m_horizontalOffset, m_movingHeight}) {
                (void)line->SetCtrlState(GUI::BaseCtrlC::CS_Disabled); // a valid state
            }
        }
    }
    GUI::StandardDialogC::RefreshControls();
}

void ConfigAntennaDlgC::OnShow()
{
    GUI::StandardDialogC::OnShow();
    (void)ShowOffsets(); // the antenna line has filled its list by now
}

void ConfigAntennaDlgC::UpdateData()
{
    ConfigAntennaModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    // Starts from a copy of the model's item, so whatever the page has no line for keeps its
    // value.
    QCF::AntennaConfigC item = model->GetAntennaHeights();
    // With no antenna chosen the stored name stays; it is not overwritten with an empty one.
    if (m_antenna->GetAntenna()) {
        const StringC name = m_antenna->GetAntennaName();
        item.setRoverAntennaName(name.Text().c_str());
    }
    // One choice serves both heights. The moving height is written even while hidden for a
    // reference: its line then still holds the loaded value, or the height proposed for a newly
    // chosen antenna.
    const bool vertical = ABL::SelectedChoice(m_measType) == MT_Vertical;
    item.setStaticHeight({static_cast<float>(ABL::ValueOf(m_staticHeight)), vertical});
    item.setMovingHeight({static_cast<float>(ABL::ValueOf(m_movingHeight)), vertical});
    model->SetAntennaHeights(item);
    model->Modified(true);
}

void ConfigAntennaDlgC::OnAntennaChanged(unsigned short event, unsigned long)
{
    // ShowOffsets is called here for its effect as well as its result: a change to no antenna
    // first empties the offset lines, then returns. Testing the event first keeps other events
    // from touching them.
    if (event != GUI::ComboLineCtrlC::EV_CHANGED || !ShowOffsets()) {
        return; // without an antenna the heights stay
    }
    const StringC name = m_antenna->GetAntennaName();
    // The proposal replaces whatever was typed in both height lines. The model does not see it
    // before UpdateData.
    const float proposed = AntennaMgtModelC::ProposedHeight(name.View());
    ABL::ShowValue(m_staticHeight, proposed);
    ABL::ShowValue(m_movingHeight, proposed);
}

void ConfigAntennaDlgC::OnMeasTypeChanged(unsigned short event, unsigned long)
{
    // Reads the line and not the model, which still has the old type until UpdateData. Just the
    // visibility changes: a height of 1.5 stays 1.5 and is not converted between slope and
    // vertical.
    if (event == GUI::ComboLineCtrlC::EV_CHANGED) {
        m_horizontalOffset->SetInvisible(ABL::SelectedChoice(m_measType) != MT_Slope);
    }
}

// ----- controller -----

ConfigAntennaControllerC::ConfigAntennaControllerC() : ABL::ConfigPageControllerC(new ConfigAntennaModelC)
{
    // SHIFT F6 closes the controller with EC_KEY_QUIT, storing nothing.
    SetFunctionKey(GUI::FK_SHF6, FKDef(0, TOK_QUIT, FKDef::FLAG_ENABLED, this));
}

GUI::StandardDialogC* ConfigAntennaControllerC::CreatePage(ABL::ConfigModelC* model) const
{
    // A model of another type becomes null here, and the dialog is then built without one; its
    // constructor, RefreshControls and UpdateData each test for that.
    return new ConfigAntennaDlgC(dynamic_cast<ConfigAntennaModelC*>(model));
}

} // namespace GBL
