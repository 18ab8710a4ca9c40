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

// A page of text lines whose texts are renewed in place: lines are added
// or removed at the end only when the number of texts changes, so a
// refresh keeps the page's lines, its scroll position and its focus.
class GPSSatelliteControllerC::TextPageC : public GUI::StandardDialogC {
public:
    void ShowTexts(const std::vector<StringC>& texts)
    {
        while (m_lines.size() > texts.size()) {
            GUI::TextCtrlC* last = m_lines.back();
            m_lines.pop_back();
            if (RemoveCtrl(last)) { // a line of this page: handed back
                delete last;
            }
        }
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (i < m_lines.size()) {
                m_lines[i]->SetTextStr(texts[i]);
            } else {
                auto* line = new GUI::TextCtrlC(texts[i]);
                (void)AddCtrl(line); // a new line: never refused
                m_lines.push_back(line);
            }
        }
        RefreshControls();
    }

private:
    std::vector<GUI::TextCtrlC*> m_lines;
};

// The tabs: a change of tab writes the newly shown page.
class GPSSatelliteControllerC::TabsC : public GUI::TabbedDialogC {
public:
    explicit TabsC(GPSSatelliteControllerC& screen) : m_screen(screen) {}

    void OnTabChange(unsigned char, unsigned char) override { m_screen.Refresh(); }

private:
    GPSSatelliteControllerC& m_screen;
};

namespace {

// The list: a heading and a line per tracked satellite.
std::vector<StringC> ListTexts(GPSSatModelC& model)
{
    std::vector<StringC> texts{StringC(u"Sat   Elev   Azim  L1  L2")};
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
        texts.emplace_back(line);
    }
    return texts;
}

// The summary: the model's text line by line.
std::vector<StringC> SummaryTexts(GPSSatModelC& model)
{
    std::vector<StringC> texts;
    const std::u16string text(model.GetSummaryText().View());
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(u'\n', start);
        texts.emplace_back(text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start));
        if (end == std::u16string::npos) {
            return texts;
        }
        start = end + 1;
    }
}

} // namespace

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
    m_tabs = new TabsC(*this);
    m_list = new TextPageC;
    m_summary = new TextPageC;
    (void)m_tabs->AddPage(m_list, TOK_LIST_TAB); // new pages of their own: never refused
    (void)m_tabs->AddPage(m_summary, TOK_SUMMARY_TAB);
    (void)AddDialog(DIALOG_ID, m_tabs, true); // the screen's only dialog, added once: never refused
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
    // The page not shown is written when its tab is chosen.
    if (m_tabs->GetShownPage() == m_summary) {
        m_summary->ShowTexts(SummaryTexts(*m_model));
    } else {
        m_list->ShowTexts(ListTexts(*m_model));
    }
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
