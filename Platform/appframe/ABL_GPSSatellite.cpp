#include "appframe/ABL_GPSSatellite.h"

#include "appframe/ABL_ConfigScreenKeys.h"
#include "uikit/GUI_Control.h"
#include "uikit/GUI_EditCtrl.h"
#include "uikit/GUI_PresentationLoop.h"
#include "utilkit/UTL_Format.h"

#include <cmath>
#include <string>

namespace ABL {

namespace {

constexpr long DIALOG_ID = 1;
constexpr long REFRESH_MS = 1000;
constexpr unsigned short TOK_CAPTION = 5970;
constexpr unsigned short TOK_LIST_TAB = 4282;    // "Satellites"
constexpr unsigned short TOK_SUMMARY_TAB = 5254; // "General"

StringC Angle(float radians)
{
    return GUI::EditAngleCtrlC::Value2String(radians, 1, false);
}

// The text right-aligned in `width` characters.
std::u16string Padded(const StringC& text, std::size_t width)
{
    std::u16string s(text.View());
    return s.size() < width ? std::u16string(width - s.size(), u' ') + s : s;
}

} // namespace

class GPSSatelliteControllerC::ListPageC : public GUI::StandardDialogC {
public:
    void Show(GPSSatModelC& model)
    {
        DestroyAll();
        (void)AddCtrl(new GUI::TextCtrlC(u"Sat   Elev   Azim  L1  L2")); // a new line: never refused
        double mask = 0.0;
        const bool masked = model.GetElevationMask(&mask);
        for (uint8_t number : model.GetOrder()) {
            if (number == 0 || number > GPSSatModelC::SATELLITES) {
                continue;
            }
            const GPSSatModelC::SatelliteT& sat = model.GetSatellite(number - 1u);
            if ((sat.flags & (GPSSatModelC::FLAG_ROVER_TRACKED | GPSSatModelC::FLAG_REFERENCE_TRACKED)) == 0) {
                continue;
            }
            const bool placed = (sat.flags & GPSSatModelC::FLAG_POSITION_KNOWN) != 0;
            std::u16string line = Padded(StringC(UTL::WidenUtf8(std::to_string(number))), 3);
            line += Padded(placed ? Angle(sat.elevation) : StringC(u"-"), 7);
            line += Padded(placed ? Angle(sat.azimuth) : StringC(u"-"), 7);
            for (float strength : sat.roverStrength) {
                line += Padded(StringC(UTL::WidenUtf8(std::to_string(std::lround(strength)))), 4);
            }
            line += sat.usedL1 != 0 || sat.usedL2 != 0 ? u" *" : u"  ";
            if (placed && masked && sat.elevation < mask) {
                line += u"v";
            }
            (void)AddCtrl(new GUI::TextCtrlC(StringC(line))); // a new line: never refused
        }
        RefreshControls();
    }
};

class GPSSatelliteControllerC::SummaryPageC : public GUI::StandardDialogC {
public:
    void Show(GPSSatModelC& model)
    {
        DestroyAll();
        const std::u16string text(model.GetSummaryText().View());
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t end = text.find(u'\n', start);
            const std::u16string line = text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
            (void)AddCtrl(new GUI::TextCtrlC(StringC(line))); // a new line: never refused
            if (end == std::u16string::npos) {
                break;
            }
            start = end + 1;
        }
        RefreshControls();
    }
};

GPSSatelliteControllerC::GPSSatelliteControllerC(GPSSatModelC* model)
    : m_model(model), m_tick(&GPSSatelliteControllerC::OnTick, this)
{
    m_model->AddRef();
    SetTitleTok(0, TOK_CAPTION);
    SetFunctionKey(GUI::FK_F1, FKDef(0, TOK_CONT, FKDef::FLAG_ENABLED, this));
}

GPSSatelliteControllerC::~GPSSatelliteControllerC()
{
    KillTimer();
    m_tick.Detach();
    m_model->Release();
}

void GPSSatelliteControllerC::OnInitController()
{
    auto* tabs = new GUI::TabbedDialogC;
    m_list = new ListPageC;
    m_summary = new SummaryPageC;
    (void)tabs->AddPage(m_list, TOK_LIST_TAB); // new pages of their own: never refused
    (void)tabs->AddPage(m_summary, TOK_SUMMARY_TAB);
    (void)AddDialog(DIALOG_ID, tabs, true); // the screen's only dialog, added once: never refused
    (void)SetActiveDialog(DIALOG_ID, true);
    Refresh();
    const long ticks = REFRESH_MS / GUI::TimerC::lMS_PER_TICK;
    m_tick.Attach(GetSubject());
    SetTimer(ticks, ticks);
}

void GPSSatelliteControllerC::Refresh()
{
    if (!FillSatelliteStatus()) {
        return;
    }
    m_list->Show(*m_model);
    m_summary->Show(*m_model);
}

void GPSSatelliteControllerC::OnTick(unsigned short, unsigned long)
{
    Refresh();
}

void GPSSatelliteControllerC::OnF1Pressed()
{
    (void)Close(GUI::EC_KEY_CONT, false); // refused only by a screen closing already
}

} // namespace ABL
