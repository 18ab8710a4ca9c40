#pragma once
// The choice lines of the framework's configuration pages: a line of items,
// each a text token with the value it stands for.
#include "uikit/GUI_ComboLine.h"

#include <initializer_list>
#include <utility>

namespace ABL {

// (text token, value) of a line's items, in the order shown.
using ChoiceItemsT = std::initializer_list<std::pair<unsigned short, long>>;

// A new editable line with the label and the items, texts of the text application `appId` (0: the common texts);
// the caller adds it to a page. An item that repeats a value is left out (the line offers each value once, under
// the text of its first item), so that a faulty table costs an item, never the program.
GUI::ComboLineCtrlC* NewChoiceLine(long id, unsigned short label, ChoiceItemsT items, unsigned short appId = 0);
// Shows the item of the value; a value the line does not offer leaves the
// line as it was.
void SelectChoice(GUI::ComboLineCtrlC* line, long value);
long SelectedChoice(const GUI::ComboLineCtrlC* line);

} // namespace ABL
