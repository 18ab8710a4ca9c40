#pragma once
// The management screen of a job's reference lines or arcs: their list,
// with F1 to leave (choosing the selected one when the screen is a
// chooser), F2 to define a new one, F3 to edit (rename) the selected one
// and F4 to delete it after a confirmation. F3 and F4 are offered only
// while the list holds any. Returning from a stored new or edited object
// selects it in the list.
#include "STO_RefLineAccessors.h"
#include "STO_RefLineList.h"

#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Model.h"
#include "uikit/GUI_TableDialog.h"

namespace ODM {
class DbDatabaseC;
}

namespace STO {

class ManageReferenceNewEditControllerC;

class ManageReferenceModelC : public GUI::ModelC {
public:
    void SetDatabase(ODM::DbDatabaseC* database) { m_database = database; }
    [[nodiscard]] ODM::DbDatabaseC* GetDatabase() const { return m_database; }
    [[nodiscard]] ManageKindT GetManageKind() const { return m_kind; }
    void SetManageKind(ManageKindT kind) { m_kind = kind; }
    // The screen chooses for a selection line.
    void SetInComboBoxMode() { m_inComboBox = true; }
    [[nodiscard]] bool GetInComboBoxMode() const { return m_inComboBox; }
    // The list's iterator while the screen is shown; in combo-box mode,
    // before that, the selection line's, which the list starts from.
    [[nodiscard]] ManageReferenceListIteratorC* GetIterator() const { return m_iterator; }
    void SetIterator(ManageReferenceListIteratorC* iterator) { m_iterator = iterator; }

private:
    ManageKindT m_kind = MK_LINES;
    ODM::DbDatabaseC* m_database = nullptr;
    bool m_inComboBox = false;
    ManageReferenceListIteratorC* m_iterator = nullptr;
};

class ManageReferenceDlgC : public OBS::CommandC, public GUI::TableDialogC, public GUI::ModelHandlerC {
public:
    explicit ManageReferenceDlgC(ManageReferenceModelC* model);
    ~ManageReferenceDlgC() override;

    void OnDialogActivated() override;
    [[nodiscard]] ManageReferenceListCtrlC* GetList() const { return m_list; }

private:
    ManageReferenceModelC* Model() const { return dynamic_cast<ManageReferenceModelC*>(GetModel()); }
    void OnListEvent(unsigned short event, unsigned long row);

    ManageReferenceListCtrlC* m_list;
    OBS::ObserverC m_listObserver;
};

class ManageReferenceControllerC : public GUI::ControllerC {
public:
    enum ChildT : long { CONTROLLER_NEW = 1, CONTROLLER_EDIT = 2, DIALOG_LIST = 3 };

    ManageReferenceControllerC() = default;
    ~ManageReferenceControllerC() override;

    void OnInitController() override;
    void OnF1Pressed() override;
    void OnF2Pressed() override;
    void OnF3Pressed() override;
    void OnF4Pressed() override;
    void OnActiveControllerClosed(long id, long code) override;

    [[nodiscard]] ManageReferenceModelC* GetReferenceModel() const
    {
        return dynamic_cast<ManageReferenceModelC*>(GetModel());
    }
    [[nodiscard]] ManageReferenceDlgC* GetDialog() const { return m_dialog; }

private:
    ManageReferenceListCtrlC* List() const { return m_dialog != nullptr ? m_dialog->GetList() : nullptr; }
    void RefreshFunctionKeys();
    void OpenNewEdit(ChildT id, bool newMode);

    ManageReferenceDlgC* m_dialog = nullptr;
    ManageReferenceNewEditControllerC* m_new = nullptr;
    ManageReferenceNewEditControllerC* m_edit = nullptr;
};

} // namespace STO
