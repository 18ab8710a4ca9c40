#include "uikit/GUI_ComboBoxDyn.h"

namespace GUI {

ComboBoxDynCtrlC::~ComboBoxDynCtrlC() = default;

ListIteratorC* ComboBoxDynCtrlC::GetIterator()
{
    if (!m_made) {
        m_made = true;
        m_iterator.reset(CreateIterator());
        if (m_iterator) {
            InitIterator();
        }
    }
    return m_iterator.get();
}

bool ComboBoxDynCtrlC::IsEmpty() const
{
    // The iterator is made on first use, also by a look at the choice.
    const ListIteratorC* iterator = const_cast<ComboBoxDynCtrlC*>(this)->GetIterator();
    return iterator == nullptr || iterator->IsEmpty();
}

StringC ComboBoxDynCtrlC::GetSelectedStr() const
{
    return IsEmpty() ? StringC() : m_iterator->GetElementStr();
}

bool ComboBoxDynCtrlC::SetSelectedStr(const StringC& text, bool partial)
{
    ListIteratorC* iterator = GetIterator();
    if (iterator == nullptr || !iterator->Search(text, partial)) {
        return false;
    }
    Changed();
    return true;
}

bool ComboBoxDynCtrlC::Step(int direction)
{
    ListIteratorC* iterator = GetIterator();
    if (iterator == nullptr || iterator->IsEmpty() || !(direction > 0 ? iterator->Advance() : iterator->StepBack())) {
        return false;
    }
    Changed();
    GetSubject()->Notify(1, 0);
    return true;
}

void ComboBoxDynCtrlC::AskForList()
{
    GetIterator();
    GetSubject()->Notify(4, 1);
    Activate();
}

} // namespace GUI
