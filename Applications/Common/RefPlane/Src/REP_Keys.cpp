/*
 * Gives each listed key the same blank definition, whose text is a single space.
 */
#include "REP_Keys.h"

namespace REP {

void CoverKeys(GUI::FunctionKeyEventI& screen, std::initializer_list<GUI::FncKeys> keys)
{
    FKDef blank(0, FKDef::NO_KEY, 0, &screen);
    blank.oText = StringC(u" ");
    for (GUI::FncKeys key : keys) {
        screen.SetFunctionKey(key, blank);
    }
}

} // namespace REP
