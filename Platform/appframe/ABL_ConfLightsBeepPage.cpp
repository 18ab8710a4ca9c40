#include "appframe/ABL_ConfLightsBeepPage.h"

#include "appframe/ABL_ChoiceLine.h"

namespace ABL {

namespace {

constexpr unsigned short TOK_ILLUMINATION = 7676; // labels are ten characters at most
constexpr unsigned short TOK_TOUCH_SCREEN = 7677;
constexpr unsigned short TOK_BEEP = 4892;
constexpr ChoiceItemsT NO_YES = {{6030, 0}, {6031, 1}};

bool isYes(const GUI::ComboLineCtrlC* line)
{
    return SelectedChoice(line) == 1;
}

} // namespace

ConfLightsBeepPageC::ConfLightsBeepPageC(ConfLightsBeepModelC* model)
    : m_illumination(NewChoiceLine(LINE_ILLUMINATION, TOK_ILLUMINATION, NO_YES)),
      m_touchScreen(NewChoiceLine(LINE_TOUCH_SCREEN, TOK_TOUCH_SCREEN, NO_YES)),
      m_beep(NewChoiceLine(LINE_BEEP, TOK_BEEP, NO_YES))
{
    SetTitleTok(TITLE_TOKEN);
    (void)AddCtrl(m_illumination); // a new line with an id of its own: never refused
    (void)AddCtrl(m_touchScreen); // a new line with an id of its own: never refused
    (void)AddCtrl(m_beep); // a new line with an id of its own: never refused
    (void)SetModel(model); // a page takes any model
    RefreshControls();
}

void ConfLightsBeepPageC::RefreshControls()
{
    if (const ConfLightsBeepModelC* model = Model()) {
        SelectChoice(m_illumination, model->IsScreenIlluminationOn() ? 1 : 0);
        SelectChoice(m_touchScreen, model->IsTouchScreenOn() ? 1 : 0);
        SelectChoice(m_beep, model->IsBeepOn() ? 1 : 0);
    }
    GUI::StandardDialogC::RefreshControls();
}

void ConfLightsBeepPageC::UpdateData()
{
    ConfLightsBeepModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    const bool illumination = isYes(m_illumination);
    const bool touchScreen = isYes(m_touchScreen);
    const bool beep = isYes(m_beep);
    if (illumination != model->IsScreenIlluminationOn() || touchScreen != model->IsTouchScreenOn() ||
        beep != model->IsBeepOn()) {
        model->SetScreenIlluminationOn(illumination);
        model->SetTouchScreenOn(touchScreen);
        model->SetBeepOn(beep);
        model->Modified(true);
    }
}

} // namespace ABL
