/*
 * Keeps a fixed table of masks and builds two pieces of interface from it: a page whose lines come
 * from one table row, and a combo line that picks a row by its name. A row's position is the
 * mask's number throughout: the page looks it up, the combo line uses it as the item value and the
 * name search returns it. Lookups by number go through maskOf, which turns a bad index or kind
 * into null, so callers get an empty name or list instead of reading past the table.
 */
#include "appframe/ABL_DisplayMask.h"

#include "appframe/ABL_AppConfigModel.h"
#include "appframe/ABL_FactoryContainer.h"
#include "uikit/GUI_EditCtrl.h"

#include <array>
#include <string_view>

namespace ABL {

namespace {

struct MaskT {
    std::u16string_view name;
    std::vector<long> lines;
};

const std::array<MaskT, DisplayMaskDialogC::MASK_COUNT>& masks()
{
    // Built on the first call and kept until the program ends, so the row pointers that maskOf
    // hands out stay valid.
    static const std::array<MaskT, DisplayMaskDialogC::MASK_COUNT> all = {{
        {u"Survey", {200, 206, 209, 212}},
        {u"DOP", {203, 204, 206, 213}},
        {u"RTK", {201, 205, 207}},
        {u"Weather", {202, 208, 210, 211}},
    }};
    return all;
}

// With kind 0, index 1 gives the "DOP" row, while -1 and 4 give null; with another kind every
// index gives null.
const MaskT* maskOf(long index, long kind)
{
    return kind == 0 && index >= 0 && index < DisplayMaskDialogC::MASK_COUNT ? &masks()[static_cast<std::size_t>(index)]
                                                                             : nullptr;
}

} // namespace

bool DisplayMaskDialogC::GetMaskName(long index, long kind, StringC& name)
{
    const MaskT* mask = maskOf(index, kind);
    // The view is copied into a std::u16string because c_str() needs a terminator, which a view
    // does not promise.
    name = mask != nullptr ? StringC(std::u16string(mask->name).c_str()) : StringC();
    return mask != nullptr;
}

long DisplayMaskDialogC::GetMaskNumber(const StringC& name)
{
    for (long index = 0; index < MASK_COUNT; ++index) {
        if (!name.IsEmpty() && name.View() == masks()[static_cast<std::size_t>(index)].name) {
            return index;
        }
    }
    return -1;
}

std::vector<long> DisplayMaskDialogC::GetMaskLines(long index, long kind)
{
    const MaskT* mask = maskOf(index, kind);
    return mask != nullptr ? mask->lines : std::vector<long>();
}

DisplayMaskDialogC::DisplayMaskDialogC(long index, long kind, SurveyModelC* model) : m_index(index)
{
    StringC name;
    (void)GetMaskName(index, kind, name); // no mask: an empty page without title
    SetTitleStr(name);
    for (const long id : GetMaskLines(index, kind)) {
        GUI::ComboLineCtrlC* line = ComboLineFactoryContainerC::Instance()->CreateComboLineCtrl(id, model);
        if (line == nullptr) {
            continue; // not registered, or not a line of this model
        }
        (void)line->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a state every line takes
        (void)AddCtrl(line); // a new page takes its lines
    }
    // Comes after the loop, because the label column is fitted to the lines the page has by then.
    FitColonToLabels();
}

DisplayMaskCtrlC::DisplayMaskCtrlC(GUI::ModelC* model) : GUI::ComboLineCtrlC(IC_ComboBox)
{
    SetTextTok(TOK_DISPLAY_MASK);
    (void)SetCtrlState(CS_ReadWrite); // a valid state
    (void)GetComboBoxCtrl()->AddItemTok(TOK_NONE, 0, ITEM_NONE); // the first item: taken
    for (long index = 0; index < DisplayMaskDialogC::MASK_COUNT; ++index) {
        StringC name;
        (void)DisplayMaskDialogC::GetMaskName(index, 0, name); // every index below the count is a mask
        (void)GetComboBoxCtrl()->AddItemStr(name, index); // the items' values differ
    }
    // A null model and a model of another type both end as null here, and the line then starts on
    // the "none" item.
    const auto* config = dynamic_cast<const AppConfigModelC*>(model);
    SetDisplayMask(config != nullptr ? config->GetDisplayMask() : StringC());
}

// Relies on GetMaskNumber's -1 being equal to ITEM_NONE: "RTK" selects item 2, an unknown name
// selects the item of no mask.
void DisplayMaskCtrlC::SetDisplayMask(const StringC& name)
{
    (void)GetComboBoxCtrl()->SetSelectedId(DisplayMaskDialogC::GetMaskNumber(name)); // every number is an item
}

StringC DisplayMaskCtrlC::GetSelectedDisplayMask() const
{
    StringC name;
    (void)DisplayMaskDialogC::GetMaskName(GetComboBoxCtrl()->GetSelectedId(), 0, name); // none: empty
    return name;
}

} // namespace ABL
