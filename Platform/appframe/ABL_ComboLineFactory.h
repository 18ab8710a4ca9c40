#pragma once
// Info lines by number: a combo-line factory makes one kind of line and
// holds (line id, text application id) in the framework's combo-line
// container for as long as it exists.
//
// Decisions of this stand-in:
// - ComboLineFactoryI(nameTok, value): the name token is the line's text in
//   the shared texts (what lists of lines show); the value is kept for the
//   line kinds that need one and is 0 for every line of the system.
// - ComboLineFactoryC<Ctrl, id, nameTok, value, applId> registers in its
//   constructor and withdraws in its destructor (ABL_FactoryContainer.h;
//   refused for a taken key it stays unregistered and reports a panic);
//   Create makes a new Ctrl with its default constructor, null when memory
//   runs out.
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "appframe/ABL_FactoryContainer.h"
#include "uikit/GUI_ComboLine.h"

#include <new>

namespace ABL {

class ComboLineFactoryI {
public:
    ComboLineFactoryI(unsigned short nameTok, long value) : m_nameTok(nameTok), m_value(value) {}
    virtual ~ComboLineFactoryI() = default;
    ComboLineFactoryI(const ComboLineFactoryI&) = delete;
    ComboLineFactoryI& operator=(const ComboLineFactoryI&) = delete;

    virtual unsigned short GetNameTok() const { return m_nameTok; }
    long GetValue() const { return m_value; }
    virtual GUI::ComboLineCtrlC* CreateComboLineCtrl() = 0;

private:
    unsigned short m_nameTok;
    long m_value;
};

template <class Ctrl, long id, unsigned short nameTok, long value = 0, long applId = 0>
class ComboLineFactoryC : public ComboLineFactoryI {
public:
    ComboLineFactoryC() : ComboLineFactoryI(nameTok, value)
    {
        if (!ComboLineFactoryContainerC::Instance()->RegisterFactory(id, this, applId)) {
            SYS_PANIC("combo line %ld of application %ld taken: a second factory stays unregistered", id, applId);
        }
    }
    ~ComboLineFactoryC() override { ComboLineFactoryContainerC::Withdraw(id, applId, this); }

    GUI::ComboLineCtrlC* CreateComboLineCtrl() override { return new (std::nothrow) Ctrl(); }
};

} // namespace ABL
