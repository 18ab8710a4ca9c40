#include "appframe/ABL_ConfigDisplayPage.h"

#include "appframe/ABL_ChoiceLine.h"

namespace ABL {

namespace {

constexpr unsigned short TOK_DECIMALS_DISTANCE = 7692;
constexpr unsigned short TOK_DECIMALS_ANGLE = 7693;
constexpr unsigned short TOK_GRID_ORDER = 7694;
constexpr unsigned short TOK_RATE = 7695;

// A line whose items are the values themselves, shown as numbers.
GUI::ComboLineCtrlC* newNumberLine(long id, unsigned short label, long first, long last)
{
    GUI::ComboLineCtrlC* line = NewChoiceLine(id, label, {});
    for (long value = first; value <= last; ++value) {
        StringC text;
        static_cast<void>(text.Format(u"%ld", value));
        (void)line->GetComboBoxCtrl()->AddItemStr(text, value); // the items' values differ: never refused
    }
    return line;
}

} // namespace

ConfigDisplayPageC::ConfigDisplayPageC(ConfigDisplayModelC* model)
    : m_decimalsDistance(newNumberLine(LINE_DECIMALS_DISTANCE, TOK_DECIMALS_DISTANCE, 0, 4)),
      m_decimalsAngle(newNumberLine(LINE_DECIMALS_ANGLE, TOK_DECIMALS_ANGLE, 0, 5)),
      m_gridOrder(NewChoiceLine(LINE_GRID_ORDER, TOK_GRID_ORDER, {{7696, 0}, {7697, 1}})),
      m_rate(NewChoiceLine(LINE_RATE, TOK_RATE,
                           {{7698, 100}, {7699, 200}, {7700, 500}, {7701, 1000}, {7702, 2000}, {7703, 5000}}))
{
    SetTitleTok(TITLE_TOKEN);
    (void)AddCtrl(m_decimalsDistance); // a new line with an id of its own: never refused
    (void)AddCtrl(m_decimalsAngle); // a new line with an id of its own: never refused
    (void)AddCtrl(m_gridOrder); // a new line with an id of its own: never refused
    (void)AddCtrl(m_rate); // a new line with an id of its own: never refused
    (void)SetModel(model); // a page takes any model
    RefreshControls();
}

void ConfigDisplayPageC::RefreshControls()
{
    if (const ConfigDisplayModelC* model = Model()) {
        SelectChoice(m_decimalsDistance, model->GetDecimalsDistance());
        SelectChoice(m_decimalsAngle, model->GetDecimalsAngle());
        SelectChoice(m_gridOrder, model->GetGridOrder());
        SelectChoice(m_rate, model->GetUpdateRate());
        m_rate->SetChangedByUser(false);
    }
    GUI::StandardDialogC::RefreshControls();
}

void ConfigDisplayPageC::UpdateData()
{
    ConfigDisplayModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    const long decimalsDistance = SelectedChoice(m_decimalsDistance);
    const long decimalsAngle = SelectedChoice(m_decimalsAngle);
    const long gridOrder = SelectedChoice(m_gridOrder);
    // A rate the line does not offer stays until another one is chosen.
    const short rate = m_rate->GetChangedByUser() ? static_cast<short>(SelectedChoice(m_rate)) : model->GetUpdateRate();
    if (decimalsDistance != model->GetDecimalsDistance() || decimalsAngle != model->GetDecimalsAngle() ||
        gridOrder != model->GetGridOrder() || rate != model->GetUpdateRate()) {
        model->SetDecimalsDistance(decimalsDistance);
        model->SetDecimalsAngle(decimalsAngle);
        model->SetGridOrder(gridOrder);
        model->SetUpdateRate(rate);
        model->Modified(true);
    }
}

} // namespace ABL
