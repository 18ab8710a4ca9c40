#pragma once
// The selection line of a reference line or arc of a job: cursor left and
// right step through the job's lines (or arcs), ENTER opens their
// management screen as a chooser. Leaving the chooser with F1 (or ENTER on
// a row) chooses the row it stands on; leaving it another way keeps the
// choice of before (read again, as the chooser may have renamed or
// deleted it).
#include "STO_RefLineAccessors.h"
#include "STO_RefLineList.h"

#include "Api/ODM_DbFeatureRef.h"
#include "uikit/GUI_ComboBoxDyn.h"
#include "uikit/GUI_ComboLine.h"

namespace ODM {
class DbDatabaseC;
}

namespace STO {

class ManageReferenceControllerC;

class ManageReferenceComboBoxC : public GUI::ComboBoxDynCtrlC, public GUI::ActivateSelectionI {
public:
    ManageReferenceComboBoxC(ManageKindT kind, ODM::DbDatabaseC* database);

    GUI::ListIteratorC* CreateIterator() override;
    // The box's iterator, made on first use.
    [[nodiscard]] ManageReferenceListIteratorC* GetReferenceIterator();
    // Shows the element the iterator stands on now.
    void UpdateText() { Changed(); }

    void ActivateSelection() override;
    // The chooser is a management screen, never a bare list.
    GUI::TableDialogC* OpenList() override { return nullptr; }
    GUI::ControllerC* OpenChooser() override;
    void ChooserClosed(long code) override;

private:
    ManageKindT m_kind;
    ODM::DbDatabaseC* m_database;
    // While the chooser is open: it, and the name chosen when it opened.
    ManageReferenceControllerC* m_chooser = nullptr;
    StringC m_remembered;
};

class ManageReferenceCtrlC : public GUI::ComboLineCtrlC {
public:
    ManageReferenceCtrlC(ManageKindT kind, ODM::DbDatabaseC* database);

    // The chosen line or arc; null when there is none.
    [[nodiscard]] ODM::DbFeatureRefC GetSelectedPoint();
    // The chosen line's or arc's name; empty when there is none.
    [[nodiscard]] StringC GetSelectedName();
    // Reads the job again and chooses the same name; false when it is gone.
    [[nodiscard]] bool RefreshList();
    // Chooses `name` (the list read again first when it is empty); false
    // when the job has no line or arc of that name.
    [[nodiscard]] bool SelectedPoint(const StringC& name);
    void UpdateText();

    [[nodiscard]] ManageKindT GetManageKind() const { return m_kind; }
    [[nodiscard]] ODM::DbDatabaseC* GetDatabase() const { return m_database; }

private:
    ManageKindT m_kind;
    ODM::DbDatabaseC* m_database;
    ManageReferenceComboBoxC* m_box;
};

} // namespace STO
