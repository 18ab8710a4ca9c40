/*
 * Lets the user pick a reference line or arc by stepping through a list or by opening the
 * management screen. The line control wraps a combo box, and the box makes an iterator over the
 * job's objects that name lookup, refreshing and the chooser's model work with. While the chooser
 * is open the box keeps a pointer to it and the name chosen before; ChooserClosed settles the
 * choice from them and then clears both.
 */
#include "STO_RefLineChooser.h"

#include "STO_RefLineManagement.h"

#include "uikit/GUI_AppBase.h"

namespace STO {

namespace {

constexpr unsigned short REF_LINE_CHOOSER_TEXT_APP = 10005;
constexpr unsigned short TOK_LABEL_LINE = 204;
constexpr unsigned short TOK_LABEL_ARC = 205;

} // namespace

ManageReferenceComboBoxC::ManageReferenceComboBoxC(ManageKindT kind, ODM::DbDatabaseC* database)
    : m_kind(kind), m_database(database)
{
}

GUI::ListIteratorC* ManageReferenceComboBoxC::CreateIterator()
{
    return new ManageReferenceListIteratorC(m_kind, m_database);
}

// The cast gives null for an iterator of another type, so the callers that read through the result
// test it first.
ManageReferenceListIteratorC* ManageReferenceComboBoxC::GetReferenceIterator()
{
    return dynamic_cast<ManageReferenceListIteratorC*>(GetIterator());
}

GUI::ControllerC* ManageReferenceComboBoxC::OpenChooser()
{
    // Taken before the chooser opens, because work in the chooser can change the list;
    // ChooserClosed goes back to this name when the chooser is left without a choice.
    m_remembered = GetSelectedStr();
    auto* model = new ManageReferenceModelC();
    model->SetDatabase(m_database);
    model->SetInComboBoxMode();
    model->SetIterator(GetReferenceIterator());
    model->SetManageKind(m_kind);
    m_chooser = new ManageReferenceControllerC();
    (void)m_chooser->SetModel(model); // a controller takes any model
    return m_chooser;
}

// Selects by name the row the chooser stands on. Needs m_chooser still set, so ChooserClosed
// clears it only afterwards.
void ManageReferenceComboBoxC::ActivateSelection()
{
    const ManageReferenceModelC* model = m_chooser != nullptr ? m_chooser->GetReferenceModel() : nullptr;
    const ManageReferenceListIteratorC* chosen = model != nullptr ? model->GetIterator() : nullptr;
    if (chosen != nullptr && !chosen->IsEmpty() && SetSelectedStr(chosen->GetElementStr(), false)) {
        return;
    }
    // The chooser's list is empty now: the box follows it.
    if (ManageReferenceListIteratorC* iterator = GetReferenceIterator()) {
        iterator->Refresh();
        UpdateText();
    }
}

void ManageReferenceComboBoxC::ChooserClosed(long code)
{
    if (code == GUI::EC_KEY_CONT) {
        ActivateSelection();
    } else if (ManageReferenceListIteratorC* iterator = GetReferenceIterator()) {
        // The chooser may have added, renamed or deleted objects.
        iterator->Refresh();
        if (!m_remembered.IsEmpty()) {
            (void)SetSelectedStr(m_remembered, false); // deleted meanwhile: the first one
        }
        UpdateText();
    }
    m_chooser = nullptr; // the toolkit ends it
    m_remembered = StringC();
}

ManageReferenceCtrlC::ManageReferenceCtrlC(ManageKindT kind, ODM::DbDatabaseC* database)
    : GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_ComboBoxDyn), m_kind(kind), m_database(database),
      m_box(new ManageReferenceComboBoxC(kind, database))
{
    (void)SetInputCtrl(m_box); // a fresh line takes its input
    (void)SetCtrlState(GUI::BaseCtrlC::CS_ReadWrite); // a valid state
    SetTextTok(kind == MK_ARCS ? TOK_LABEL_ARC : TOK_LABEL_LINE, REF_LINE_CHOOSER_TEXT_APP);
}

ODM::DbFeatureRefC ManageReferenceCtrlC::GetSelectedPoint()
{
    const ManageReferenceListIteratorC* iterator = m_box->GetReferenceIterator();
    return iterator != nullptr ? iterator->GetCurrentFeatureRef() : ODM::DbFeatureRefC();
}

StringC ManageReferenceCtrlC::GetSelectedName()
{
    return m_box->GetSelectedStr();
}

bool ManageReferenceCtrlC::RefreshList()
{
    ManageReferenceListIteratorC* iterator = m_box->GetReferenceIterator();
    if (iterator == nullptr) {
        return false;
    }
    // Read before Refresh, since the reread list may stand on another element.
    const StringC name = m_box->GetSelectedStr();
    iterator->Refresh();
    UpdateText();
    return m_box->SetSelectedStr(name, false);
}

bool ManageReferenceCtrlC::SelectedPoint(const StringC& name)
{
    // Asked before GetReferenceIterator, which makes the iterator on first use and would change
    // the answer. An older empty list is reread so that an object added since can be found.
    const bool readBefore = m_box->IsIteratorMade();
    const ManageReferenceListIteratorC* iterator = m_box->GetReferenceIterator(); // one made now has just read the job
    if (readBefore && iterator != nullptr && iterator->IsEmpty()) {
        (void)RefreshList(); // an empty list has no name to keep
    }
    return m_box->SetSelectedStr(name, false);
}

void ManageReferenceCtrlC::UpdateText()
{
    m_box->UpdateText();
}

} // namespace STO
