#pragma once
// The antenna list's screen (display name and creator of each antenna of
// the receiver's list; the stored name kept in a hidden column as the key
// back to the list) and its rule for the names of built-in antennas, which
// every screen that shows antenna names follows.
#include "GBL_AntennaManagementModel.h"

#include "obs/OBS_Command.h"
#include "uikit/GUI_TableDialog.h"
#include "utilkit/String.h"

#include <vector>

namespace GBL {

class AntennaMgtDialogC : public OBS::CommandC, public GUI::TableDialogC {
public:
    using AntennaPtrT = AntennaMgtModelC::AntennaPtrT;
    enum ColumnT : long { COL_DISPLAY_NAME = 0, COL_CREATOR = 1, COL_STORED_NAME = 2 };
    // GetAntenna's row for the selected one.
    static constexpr long SELECTED_ROW = 32767;

    // A built-in antenna's stored name as the user reads it: the first of
    // the mounting words "Pole", "Tripod" and "Pillar" found in the name
    // (case-sensitive, in that order) and all after it become that word's
    // text; a name without one stays as it is. Stored names never change.
    static void TranslateAntenna(StringC& name);
    // The creator column's text of a creator value.
    static StringC CreatorText(unsigned char creator);

    explicit AntennaMgtDialogC(AntennaMgtModelC* model);

    void OnInitDialog() override;
    // The table anew from the antenna list.
    void FillTable();
    // Selects the row of the model's current antenna; false without one.
    bool SelectAntenna();
    // The antenna of a row (SELECTED_ROW: the selected one); empty without.
    AntennaPtrT GetAntenna(long row) const;
    // The selected row's antenna (or a new, unsaved copy of it) becomes the
    // model's current antenna; none without a row.
    void UpdateModelWithCurrentAntenna(bool clone);
    // The selected row shows the model's current antenna again.
    void UpdateCurrentRow();
    [[nodiscard]] bool RemoveSelectedRow();

private:
    AntennaMgtModelC* m_poModel;
    std::vector<AntennaPtrT> m_antennas; // row id = index
};

} // namespace GBL
