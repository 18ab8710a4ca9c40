/*
 * Shows up to four height lines, an instrument and a target height for each of the model's sets 0
 * and 1, and writes them back on F1. Lines are made in buildLines alone: the constructor passes it
 * the model's heights, OnConfigChanged the configured ones. The table m_lines, indexed by line
 * number, holds null for a line that is not shown, and Store relies on this to leave the matching
 * model field as it was. What is typed stays in the lines until Store runs.
 */
#include "GBL_HPntDeviceTarget.h"

#include "GBL_Assert.h"

#include "appframe/ABL_ValueLine.h"

namespace GBL {

namespace {

constexpr unsigned short TOK_INSTRUMENT_A = 5178;
constexpr unsigned short TOK_INSTRUMENT_B = 5177;
constexpr unsigned short TOK_TARGET = 5222;
constexpr double H_PNT_DEVICE_TARGET_HEIGHT_LIMIT = 100.0;
// Height offset kind with target heights.
constexpr long WITH_TARGET = 2;

} // namespace

HPntDvceTrgDlgC::HPntDvceTrgDlgC(HiddenPtModelC* model) : m_configWatch([this] { OnConfigChanged(); })
{
    SetTitleTok(TOK_TITLE);
    SetHelpTok(TOK_HELP);
    SetColonPosLong(COLON_POS);
    (void)GUI::ModelHandlerC::SetModel(model); // a hidden-point model always takes
    buildLines(model->GetSet(0).instrumentHeight, model->GetSet(0).targetHeight, model->GetSet(1).instrumentHeight,
               model->GetSet(1).targetHeight);
}

void HPntDvceTrgDlgC::buildLines(double instrumentA, double targetA, double instrumentB, double targetB)
{
    const auto* model = static_cast<const HiddenPtModelC*>(GetModel());
    const bool targets = model->GetConfigModel()->GetHeightOffsetKind() == WITH_TARGET;
    const bool pointB = UsesPointB(model->GetMethod());
    struct LineDefT {
        long line;
        unsigned short label;
        bool shown;
        double value;
    };
    const LineDefT lines[] = {
        {LINE_INSTRUMENT_A, TOK_INSTRUMENT_A, true, instrumentA},
        {LINE_TARGET_A, TOK_TARGET, targets, targetA},
        {LINE_INSTRUMENT_B, TOK_INSTRUMENT_B, pointB, instrumentB},
        {LINE_TARGET_B, TOK_TARGET, targets && pointB, targetB},
    };
    DestroyAll();
    // Without this, a line that is no longer shown would leave the pointer to its destroyed
    // control in the table, and GetLine would hand it out.
    m_lines.fill(nullptr);
    for (const LineDefT& def : lines) {
        if (!def.shown) {
            continue;
        }
        GUI::ComboLineCtrlC* control =
            ABL::NewValueLine(def.line, def.label, GUI::ComboLineCtrlC::IC_Distance, -H_PNT_DEVICE_TARGET_HEIGHT_LIMIT, H_PNT_DEVICE_TARGET_HEIGHT_LIMIT, 3);
        ABL::ShowValue(control, def.value);
        m_lines[static_cast<std::size_t>(def.line)] = control;
        (void)Expect(AddCtrl(control), __FILE__, __LINE__, "AddCtrl( poHeightCtrl )");
    }
}

void HPntDvceTrgDlgC::OnConfigChanged()
{
    HiddenPtConfigModelC& config = *static_cast<HiddenPtModelC*>(GetModel())->GetConfigModel();
    // Cleared first, so that the load does not take the settings as loaded already.
    config.SetLoaded(false);
    (void)config.LoadConfigData(); // always true: a set without the settings gives the defaults
    const double instrument = config.GetInstrumentHeight();
    const double target = config.GetTargetHeight();
    // Both sets get the same configured pair: 1.5 and 2.0 appear for A and again for B, in place
    // of heights typed but not yet stored.
    buildLines(instrument, target, instrument, target);
}

GUI::ComboLineCtrlC* HPntDvceTrgDlgC::GetLine(long line) const
{
    // Line numbers start at 1 and LINE_COUNT is 5, so 1 to 4 pass and slot 0 stays unused.
    return line > 0 && line < LINE_COUNT ? m_lines[static_cast<std::size_t>(line)] : nullptr;
}

void HPntDvceTrgDlgC::Store()
{
    auto* model = static_cast<HiddenPtModelC*>(GetModel());
    const std::pair<long, double*> fields[] = {{LINE_INSTRUMENT_A, &model->GetSet(0).instrumentHeight},
                                               {LINE_TARGET_A, &model->GetSet(0).targetHeight},
                                               {LINE_INSTRUMENT_B, &model->GetSet(1).instrumentHeight},
                                               {LINE_TARGET_B, &model->GetSet(1).targetHeight}};
    for (const auto& [line, field] : fields) {
        if (const GUI::ComboLineCtrlC* control = GetLine(line)) {
            *field = ABL::ValueOf(control);
        }
    }
}

HPntDvceTrgCtrlC::HPntDvceTrgCtrlC(HiddenPtModelC* model) : m_dialog(new HPntDvceTrgDlgC(model))
{
    (void)Expect(SetModel(model), __FILE__, __LINE__, "SetModel( poModel )");
}

void HPntDvceTrgCtrlC::OnInitController()
{
    (void)Expect(AddDialog(DLG_HEIGHTS, m_dialog), __FILE__, __LINE__, "AddDialog( 0, m_poDialog )");
    (void)Expect(SetActiveDialog(DLG_HEIGHTS), __FILE__, __LINE__, "SetActiveDialog( 0 )");
    SetFunctionKey(GUI::FK_F1, FKDef(TOK_STORE, this));
}

void HPntDvceTrgCtrlC::OnF1Pressed()
{
    m_dialog->Store();
    (void)Close(1, false); // refused only when closed already
}

} // namespace GBL
