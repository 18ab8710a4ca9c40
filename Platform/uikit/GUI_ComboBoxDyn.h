#pragma once
// The list-backed choice of a combo line (input kind 24): its choices are
// the elements of an iterator.
//
// Decisions of this toolkit:
// - The iterator is made on first use (CreateIterator, then InitIterator
//   to place it) and belongs to the box. The shown choice is the element
//   the iterator stands on; cursor right and left step to the next and the
//   previous element, each new choice notifying the box's subject with
//   EV_SELECTED (1, parameter 0).
// - ENTER on the line asks for the whole list: the box's subject is
//   notified with EV_LIST_ASKED (4, parameter 1), and Activate runs. A box that is
//   also an ActivateSelectionI then shows its selection list (OpenList) as
//   child controller SELECTION_ID of the screen that shows the line; when
//   the list accepts a row (ENTER, EV_ACCEPTED) ActivateSelection takes it over
//   and the child closes with EC_KEY_CONT (ESC closes it with 2). A screen
//   that overrides OnActiveControllerClosed destroys that child as well.
// - A box whose choice is made on a whole screen of its own (OpenChooser
//   answers a controller) shows that screen instead, as the only child of
//   the SELECTION_ID child, holding the keys of the screen that shows the
//   line and of those above it (ParentKeysT::Hidden, GUI_AppBase.h) while it
//   is up; the toolkit owns it from then on. When it
//   closes, ChooserClosed gets its code (by default EC_KEY_CONT takes the
//   selection over through ActivateSelection) while the screen still
//   exists, and the child closes with that code.
// - SetSelectedStr(text, partial) places the iterator on the element with
//   that text (or starting with it); false when none has it.
// - Reload makes the iterator afresh, so that the choices are read again
//   from their source (StandardDialogC::ActivateComboBoxDynCtrls does it for
//   every box of a dialog): the choice shown before stays chosen when the
//   new list still has it, otherwise InitIterator's placement holds.
#include "uikit/GUI_EditCtrl.h"
#include "uikit/GUI_List.h"

#include <memory>

namespace GUI {

class AppBaseC;
class ControllerC;
class TableDialogC;

class ActivateSelectionI {
public:
    virtual ~ActivateSelectionI() = default;
    // Takes over the selection shown in the list that OpenList made.
    virtual void ActivateSelection() = 0;
    virtual TableDialogC* OpenList() = 0;
    // The screen to choose on in place of OpenList's list; null for none.
    virtual ControllerC* OpenChooser() { return nullptr; }
    virtual void ChooserClosed(long code);
};

class ComboBoxDynCtrlC : public EditCtrlC {
public:
    // The events of the box's subject, those of the plain choice box.
    static constexpr unsigned short EV_SELECTED = ComboBoxCtrlC::EV_SELECTED;
    static constexpr unsigned short EV_LIST_ASKED = ComboBoxCtrlC::EV_LIST_ASKED;

    ~ComboBoxDynCtrlC() override;

    virtual ListIteratorC* CreateIterator() { return nullptr; }
    virtual void InitIterator() {}
    ListIteratorC* GetIterator();
    // Whether the iterator was made already (GetIterator makes it).
    bool IsIteratorMade() const { return m_made; }
    // The activation slot: runs when the whole list is asked for.
    virtual void Activate() {}

    // False when no iterator could be made (CreateIterator answered null).
    [[nodiscard]] bool Reload();
    [[nodiscard]] bool SetSelectedStr(const StringC& text, bool partial);
    StringC GetSelectedStr() const;

    StringC GetDisplayStr() const override { return GetSelectedStr(); }
    bool IsEmpty() const override;
    void SetEmpty() override {}
    bool IsTypingKey(char16_t) const override { return false; }
    [[nodiscard]] bool AcceptText(const StringC&) override { return false; }
    bool Step(int direction) override;
    // Toolkit: ENTER on the line, whose dialog belongs to `owner`.
    void AskForList(AppBaseC* owner);

    static constexpr long SELECTION_ID = 0x7FFF0001;

private:
    std::unique_ptr<ListIteratorC> m_iterator;
    bool m_made = false;
};

} // namespace GUI
