/*
 * Shows six settings lines and moves their values to and from a ConfigModelC. The constructor
 * builds the lines, attaches an observer to each yes/no line, sets the model and fills the page.
 * RefreshControls copies the model into the lines, and UpdateData copies the lines back, marking
 * the model modified only for values that differ. In between, a changed yes/no line reaches
 * OnCheckChanged through its observer, which enables or disables the value line that belongs to
 * it.
 */
#include "STO_ChecksPage.h"

#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_ValueLine.h"

#include <cmath>

namespace STO {

namespace {

// A value differing by no more than this is the model's.
constexpr double CHECKS_PAGE_SAME_VALUE = 1e-10;

GUI::ComboLineCtrlC* distanceLine(long id, unsigned short label, double minimum, unsigned short app)
{
    GUI::ComboLineCtrlC* line = ABL::NewValueLine(id, label, GUI::ComboLineCtrlC::IC_Distance, minimum, 100.0, -1);
    // The label is set a second time because the creation call takes no application id to look the
    // text up in.
    line->SetTextTok(label, app);
    return line;
}

// A check's yes/no line, the choices showing the given texts.
GUI::ComboLineCtrlC* yesNoLine(long id, unsigned short label, const ChecksPageDialogC::TokensT& tokens,
                               unsigned short app)
{
    return ABL::NewChoiceLine(id, label, {{tokens.yes, YES}, {tokens.no, NO}}, app);
}

// Takes a changed choice or distance into the model.
template <class ValueT, class SetterT>
void take(ConfigModelC& model, ValueT current, ValueT shown, SetterT set)
{
    // The exact comparison also suits distances, because UpdateData passes the model's own value
    // back when the line differs from it only by rounding.
    if (current != shown) {
        (model.*set)(shown);
        model.Modified(true);
    }
}

} // namespace

ChecksPageDialogC::ChecksPageDialogC(unsigned short applicationId, ConfigModelC* model, const TokensT& tokens)
    : m_noToken(tokens.no),
      m_posCheck(yesNoLine(LINE_POS_CHECK, tokens.posCheck, tokens, applicationId)),
      m_posLimit(distanceLine(LINE_POS_LIMIT, tokens.posLimit, 0.001, applicationId)),
      m_htCheck(yesNoLine(LINE_HT_CHECK, tokens.htCheck, tokens, applicationId)),
      m_htLimit(distanceLine(LINE_HT_LIMIT, tokens.htLimit, 0.001, applicationId)),
      m_beep(yesNoLine(LINE_BEEP, tokens.beep, tokens, applicationId)),
      m_beepDist(distanceLine(LINE_BEEP_DIST, tokens.beepDist, 0.01, applicationId)),
      m_posObserver(&ChecksPageDialogC::OnCheckChanged, this),
      m_htObserver(&ChecksPageDialogC::OnCheckChanged, this),
      m_beepObserver(&ChecksPageDialogC::OnCheckChanged, this)
{
    SetTxtApplicationId(applicationId);
    (void)AddCtrl(m_posCheck); // new lines with ids of their own: never refused
    (void)AddCtrl(m_posLimit);
    (void)InsertEmptyLineHalf();
    (void)AddCtrl(m_htCheck);
    (void)AddCtrl(m_htLimit);
    (void)InsertEmptyLine();
    (void)AddCtrl(m_beep);
    (void)AddCtrl(m_beepDist);
    // The observers can attach only now that the lines exist; the destructor detaches them again.
    m_posObserver.Attach(m_posCheck->GetSubject());
    m_htObserver.Attach(m_htCheck->GetSubject());
    m_beepObserver.Attach(m_beep->GetSubject());
    (void)SetModel(model); // a page takes any model
    // Called from a constructor, this runs the version of this class even if a derived class
    // overrides it.
    RefreshControls();
}

ChecksPageDialogC::~ChecksPageDialogC()
{
    // Detaching comes first, while the page is still whole, so that no change of a line can call
    // into a partly destroyed page.
    m_posObserver.Detach();
    m_htObserver.Detach();
    m_beepObserver.Detach();
}

void ChecksPageDialogC::Follow(GUI::ComboLineCtrlC* check, GUI::ComboLineCtrlC* limit)
{
    // The choice is recognised by its text token, not by YES or NO, so m_noToken must be the token
    // the lines were built with.
    const bool off = check->GetComboBoxCtrl()->GetSelectedTok() == m_noToken;
    (void)limit->SetCtrlState(off ? GUI::BaseCtrlC::CS_Disabled : GUI::BaseCtrlC::CS_ReadWrite); // valid states
}

void ChecksPageDialogC::OnCheckChanged(unsigned short, unsigned long line)
{
    switch (line) {
    case LINE_POS_CHECK:
        Follow(m_posCheck, m_posLimit);
        break;
    case LINE_HT_CHECK:
        Follow(m_htCheck, m_htLimit);
        break;
    case LINE_BEEP:
        Follow(m_beep, m_beepDist);
        break;
    default:
        return;
    }
    // The base version is called on purpose: the page's own RefreshControls would reload the model
    // and overwrite choices the user has made but not yet stored.
    GUI::StandardDialogC::RefreshControls();
}

void ChecksPageDialogC::RefreshControls()
{
    if (const ConfigModelC* model = Model()) {
        ABL::SelectChoice(m_posCheck, model->GetPosCheck());
        ABL::ShowValue(m_posLimit, model->GetPosLimit());
        ABL::SelectChoice(m_htCheck, model->GetHtCheck());
        ABL::ShowValue(m_htLimit, model->GetHtLimit());
        ABL::SelectChoice(m_beep, model->GetBeepNearPt());
        ABL::ShowValue(m_beepDist, model->GetBeepDist());
        // The value lines are set explicitly after loading, so their state fits the model whether
        // or not selecting a choice raises an event.
        Follow(m_posCheck, m_posLimit);
        Follow(m_htCheck, m_htLimit);
        Follow(m_beep, m_beepDist);
    }
    GUI::StandardDialogC::RefreshControls();
}

void ChecksPageDialogC::UpdateData()
{
    ConfigModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    const auto yesNo = [](const GUI::ComboLineCtrlC* line) { return static_cast<YesNoT>(ABL::SelectedChoice(line)); };
    const auto distance = [](const GUI::ComboLineCtrlC* line, double current) {
        const double shown = ABL::ValueOf(line);
        // With 0.02 in the model and 0.02000000000001 from the line, the difference of 1e-14 is
        // within the tolerance, so 0.02 itself is returned and take() sees no change. A shown 0.03
        // is returned as it is and stored.
        return std::fabs(shown - current) > CHECKS_PAGE_SAME_VALUE ? shown : current;
    };
    take(*model, model->GetPosCheck(), yesNo(m_posCheck), &ConfigModelC::SetPosCheck);
    // Limits are stored even when their check is "no", so a disabled line's value is kept for the
    // next time the check is switched on.
    take(*model, model->GetPosLimit(), distance(m_posLimit, model->GetPosLimit()), &ConfigModelC::SetPosLimit);
    take(*model, model->GetHtCheck(), yesNo(m_htCheck), &ConfigModelC::SetHtCheck);
    take(*model, model->GetHtLimit(), distance(m_htLimit, model->GetHtLimit()), &ConfigModelC::SetHtLimit);
    take(*model, model->GetBeepNearPt(), yesNo(m_beep), &ConfigModelC::SetBeepNearPt);
    take(*model, model->GetBeepDist(), distance(m_beepDist, model->GetBeepDist()), &ConfigModelC::SetBeepDist);
    GUI::StandardDialogC::UpdateData();
}

} // namespace STO
