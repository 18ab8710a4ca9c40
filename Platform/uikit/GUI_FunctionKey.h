#pragma once
// The twelve soft keys: F1-F6 (indexes 0-5) and SHIFT F1-F6 (6-11).
//
// Decisions of this toolkit:
// - FKDef lives in the global namespace (the screens name it unqualified in
//   every namespace); GUI::FKDef names the same type.
// - A definition shows a text (application id, token; token 0xFFFF is "no
//   key"), or its own text when one is set. Its flag is 1 (enabled) unless
//   given. Its receiver is the FunctionKeyI whose On...Pressed runs; without
//   one the screen that defined the key receives it. A definition may carry
//   a command instead, which then runs (the definition does not own it).
// - Each screen (application, controller, dialog) keeps its own twelve
//   definitions. The key bar shows, key by key, the definition of the
//   deepest screen of the active chain (dialog before controller before
//   application) whose keys are active and which defines that key.
//   DeactivateFunctionKeys takes a screen's definitions off the bar; they
//   stay and come back with ActivateFunctionKeys.
// - The toolkit may hold the keys of a container and of those above it off the
//   bar while a child shown over them is up (see GUI_AppBase.h). The hold is
//   the toolkit's alone and apart from the screen's own switch: the screen's
//   ActivateFunctionKeys, DeactivateFunctionKeys and new definitions under the
//   hold are kept and are what the bar shows when the hold ends.
//   AreFunctionKeysActive answers whether the bar may show the keys: on by the
//   screen's switch and not held.
// - A disabled key is shown grey and does nothing; a key nobody defines
//   does nothing.
#include "utilkit/String.h"

namespace UTL {
class CommandI;
}

namespace GUI {

class FunctionKeyI {
public:
    virtual ~FunctionKeyI() = default;

    virtual void OnF1Pressed() {}
    virtual void OnF2Pressed() {}
    virtual void OnF3Pressed() {}
    virtual void OnF4Pressed() {}
    virtual void OnF5Pressed() {}
    virtual void OnF6Pressed() {}
    virtual void OnSHF1Pressed() {}
    virtual void OnSHF2Pressed() {}
    virtual void OnSHF3Pressed() {}
    virtual void OnSHF4Pressed() {}
    virtual void OnSHF5Pressed() {}
    virtual void OnSHF6Pressed() {}

    // Runs the On...Pressed of key index 0-11; false for another index.
    [[nodiscard]] bool PressFunctionKey(int index);
};

enum FncKeys : int {
    FK_F1 = 0, FK_F2, FK_F3, FK_F4, FK_F5, FK_F6,
    FK_SHF1, FK_SHF2, FK_SHF3, FK_SHF4, FK_SHF5, FK_SHF6,
    FK_COUNT
};

} // namespace GUI

struct FKDef {
    static constexpr unsigned short NO_KEY = 0xFFFF;
    static constexpr unsigned char FLAG_ENABLED = 1;

    FKDef() = default;
    FKDef(long token, GUI::FunctionKeyI* receiver)
        : usTok(static_cast<unsigned short>(token)), poReceiver(receiver)
    {
    }
    FKDef(long appId, long token) : usAppId(static_cast<unsigned short>(appId)), usTok(static_cast<unsigned short>(token)) {}
    FKDef(long appId, long token, unsigned char flag, GUI::FunctionKeyI* receiver)
        : usAppId(static_cast<unsigned short>(appId)), usTok(static_cast<unsigned short>(token)), ucFlag(flag),
          poReceiver(receiver)
    {
    }

    bool IsDefined() const { return usTok != NO_KEY || !oText.IsEmpty() || poCommand != nullptr; }
    bool IsEnabled() const { return (ucFlag & FLAG_ENABLED) != 0; }
    // The label the key bar shows.
    StringC GetLabel() const;

    unsigned short usAppId = 0;
    unsigned short usTok = NO_KEY;
    unsigned char ucFlag = FLAG_ENABLED;
    StringC oText;
    GUI::FunctionKeyI* poReceiver = nullptr;
    UTL::CommandI* poCommand = nullptr;
};

namespace GUI {

using ::FKDef;

class FunctionKeyEventI : public FunctionKeyI {
public:
    void SetFunctionKey(FncKeys index, const FKDef& definition);
    void HideFunctionKey(FncKeys index);
    void EnableFunctionKey(FncKeys index);
    void DisableFunctionKey(FncKeys index);
    // Null for an index out of range.
    const FKDef* GetFunctionKey(int index) const;

    void ActivateFunctionKeys();
    void DeactivateFunctionKeys();
    bool AreFunctionKeysActive() const { return m_keysActive && !m_heldOffBar; }

private:
    friend class AppBaseC;
    // Toolkit: holds the keys off the bar, or ends the hold.
    void HoldOffBar(bool held);

    FKDef m_keys[FK_COUNT];
    bool m_keysActive = true;
    bool m_heldOffBar = false;
};

} // namespace GUI
