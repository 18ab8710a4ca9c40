#include "uikit/GUI_ComboBoxDyn.h"

#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_TableDialog.h"

#include "obs/OBS_Observer.h"

#include <memory>

namespace GUI {

namespace {

// Shows a box's selection list until a row is taken.
class SelectionHostC : public ControllerC, public OBS::CommandC {
public:
    SelectionHostC(ActivateSelectionI& selector, TableDialogC* table)
        : m_selector(selector), m_owned(table), m_table(table), m_accepted(&SelectionHostC::OnList, this)
    {
    }
    void OnInitController() override
    {
        if (!AddDialog(1, m_owned.get(), true)) {
            // a list another screen holds stays that screen's; one no one
            // holds goes with the host
            if (m_owned->GetOwner() != nullptr) {
                (void)m_owned.release();
            }
            return;
        }
        (void)m_owned.release(); // the host's dialog now
        (void)SetActiveDialog(1, true); // added just above
        if (ListMultiColCtrlC* list = m_table->GetTable()) {
            m_accepted.Attach(list->GetSubject());
        }
    }
    void OnList(unsigned short event, unsigned long)
    {
        if (event == ListMultiColCtrlC::EV_ACCEPTED) {
            m_selector.ActivateSelection();
            (void)Close(EC_KEY_CONT, false); // a host closed already has nothing left to do
        }
    }

private:
    ActivateSelectionI& m_selector;
    // The list until it is shown, and with it the host's: a host refused or
    // ended before it was shown takes its list along.
    std::unique_ptr<TableDialogC> m_owned;
    TableDialogC* m_table;
    OBS::ObserverC m_accepted;
};

// Shows a box's chooser screen until it closes.
class ChooserHostC : public ControllerC {
public:
    static constexpr long CHOOSER_ID = 1;

    ChooserHostC(ActivateSelectionI& selector, ControllerC* chooser) : m_selector(selector), m_owned(chooser) {}
    void OnInitController() override
    {
        if (AddController(CHOOSER_ID, m_owned.get(), false)) {
            (void)m_owned.release(); // the host's child now
            // Added just above; a screen of its own: the keys of the screen
            // with the line, and of those above it, are not the chooser's.
            (void)SetActiveController(CHOOSER_ID, true, ParentKeysT::Hidden);
        }
    }
    void OnActiveControllerClosed(long id, long code) override
    {
        if (id == CHOOSER_ID) {
            m_selector.ChooserClosed(code); // the chooser is still there to be asked
        }
        (void)DestroyController(id);
        (void)Close(code, false); // a host closed already has nothing left to do
    }

private:
    ActivateSelectionI& m_selector;
    // The chooser until it is shown: a host ended before takes it along.
    std::unique_ptr<ControllerC> m_owned;
};

} // namespace

void ActivateSelectionI::ChooserClosed(long code)
{
    if (code == EC_KEY_CONT) {
        ActivateSelection();
    }
}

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

bool ComboBoxDynCtrlC::Reload()
{
    const StringC shown = GetSelectedStr();
    const bool hadChoice = !IsEmpty();
    m_made = false;
    m_iterator.reset();
    ListIteratorC* iterator = GetIterator();
    if (iterator != nullptr && hadChoice) {
        // Placed back on the same text, or left where InitIterator put it
        // (a search that finds nothing leaves the iterator where it is).
        (void)iterator->Search(shown, false); // not found leaves it where InitIterator put it
    }
    Changed();
    return iterator != nullptr;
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
    GetSubject()->Notify(EV_SELECTED, 0);
    return true;
}

void ComboBoxDynCtrlC::AskForList(AppBaseC* owner)
{
    GetIterator();
    GetSubject()->Notify(EV_LIST_ASKED, 1);
    Activate();
    auto* selector = dynamic_cast<ActivateSelectionI*>(this);
    if (selector == nullptr || owner == nullptr || owner->GetController(SELECTION_ID) != nullptr) {
        return;
    }
    if (ControllerC* chooser = selector->OpenChooser()) {
        auto* host = new ChooserHostC(*selector, chooser);
        if (!owner->AddController(SELECTION_ID, host, true)) {
            delete host;
        }
    } else if (TableDialogC* table = selector->OpenList()) {
        auto* host = new SelectionHostC(*selector, table);
        if (!owner->AddController(SELECTION_ID, host, true)) {
            delete host;
        }
    }
}

} // namespace GUI
