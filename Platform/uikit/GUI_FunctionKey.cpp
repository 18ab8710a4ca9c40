/*
 * Keeps a screen's soft key definitions and runs the handler that belongs to a key index. A change
 * to a definition, to the screen's own switch or to the toolkit's hold is stored first and then
 * announced through UpdateFunctionKeys, so the desktop is called with the new state in place.
 * Pressing goes the other way: PressFunctionKey turns an index into a virtual call.
 */
#include "uikit/GUI_FunctionKey.h"

#include "uikit/GUI_Desktop.h"

StringC FKDef::GetLabel() const
{
    if (!oText.IsEmpty()) {
        return oText;
    }
    // A definition with only a command has neither text nor token, and so an empty label.
    if (usTok == NO_KEY) {
        return {};
    }
    return StringC(usAppId, usTok);
}

namespace GUI {

bool FunctionKeyI::PressFunctionKey(int index)
{
    // True means that the index exists, even when the handler is the empty default.
    switch (index) {
    case FK_F1: OnF1Pressed(); return true;
    case FK_F2: OnF2Pressed(); return true;
    case FK_F3: OnF3Pressed(); return true;
    case FK_F4: OnF4Pressed(); return true;
    case FK_F5: OnF5Pressed(); return true;
    case FK_F6: OnF6Pressed(); return true;
    case FK_SHF1: OnSHF1Pressed(); return true;
    case FK_SHF2: OnSHF2Pressed(); return true;
    case FK_SHF3: OnSHF3Pressed(); return true;
    case FK_SHF4: OnSHF4Pressed(); return true;
    case FK_SHF5: OnSHF5Pressed(); return true;
    case FK_SHF6: OnSHF6Pressed(); return true;
    default: return false;
    }
}

void FunctionKeyEventI::SetFunctionKey(FncKeys index, const FKDef& definition)
{
    if (index >= 0 && index < FK_COUNT) {
        m_keys[index] = definition;
        DesktopC::Instance()->UpdateFunctionKeys();
    }
}

void FunctionKeyEventI::HideFunctionKey(FncKeys index)
{
    // The old definition is overwritten, so showing the key again takes a new SetFunctionKey.
    SetFunctionKey(index, FKDef());
}

void FunctionKeyEventI::EnableFunctionKey(FncKeys index)
{
    if (index >= 0 && index < FK_COUNT) {
        m_keys[index].ucFlag |= FKDef::FLAG_ENABLED;
        DesktopC::Instance()->UpdateFunctionKeys();
    }
}

void FunctionKeyEventI::DisableFunctionKey(FncKeys index)
{
    if (index >= 0 && index < FK_COUNT) {
        m_keys[index].ucFlag &= static_cast<unsigned char>(~FKDef::FLAG_ENABLED);
        DesktopC::Instance()->UpdateFunctionKeys();
    }
}

const FKDef* FunctionKeyEventI::GetFunctionKey(int index) const
{
    // Points into m_keys, so a later SetFunctionKey changes what the caller sees through it.
    return index >= 0 && index < FK_COUNT ? &m_keys[index] : nullptr;
}

void FunctionKeyEventI::ActivateFunctionKeys()
{
    m_keysActive = true;
    DesktopC::Instance()->UpdateFunctionKeys();
}

void FunctionKeyEventI::DeactivateFunctionKeys()
{
    m_keysActive = false;
    DesktopC::Instance()->UpdateFunctionKeys();
}

void FunctionKeyEventI::HoldOffBar(bool held)
{
    // Holds are not counted: one call with false ends the hold, however often true was passed.
    if (held == m_heldOffBar) {
        return;
    }
    m_heldOffBar = held;
    DesktopC::Instance()->UpdateFunctionKeys();
}

} // namespace GUI
