#pragma once
// The NTRIP caster's source table: its stream records (STR) as the running
// correction input fetched them from the caster, a two-column list of their
// mountpoints and identifiers to pick one from, and a three-tab details
// screen that steps from entry to entry. Every request fetches the table
// anew; no table means no list (the NTRIP page says so).
#include "Cdv/Cdv_Rel/CDV_REL_NtripClient.h"
#include "obs/OBS_Command.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_Model.h"
#include "uikit/GUI_TabbedDialog.h"
#include "uikit/GUI_TableDialog.h"
#include "utilkit/String.h"

#include <vector>

namespace GUI {
class ComboLineCtrlC;
}

namespace GBL {

class ConfigMountpntModelC : public GUI::ModelC {
public:
    // The fields of a record by number, as the screens address them.
    enum MountpntFieldT : unsigned short {
        MFT_Mountpnt = 0,
        MFT_Ident = 1,
        MFT_Format = 2,
        MFT_FormatDetails = 3,
        MFT_Authentication = 4,
        MFT_Nmea = 5,
        MFT_Fee = 6,
        MFT_Carrier = 7,
        MFT_NavSystem = 8,
        MFT_Network = 9,
        MFT_Country = 10,
        MFT_Latitude = 11,
        MFT_Longitude = 12,
        MFT_Solution = 13,
        MFT_Generator = 14,
        MFT_Compression = 15,
        MFT_Bitrate = 16,
        MFT_Misc = 17
    };
    using EntryT = CDV::REL::SourceTableT;

    // The field of the entry at `index` as the screens show it; empty for an
    // index or field number out of range.
    StringC GetMountpntValue(unsigned short index, unsigned short field) const;
    // Empties the entries and fetches the caster's table through the
    // running correction input; false when none came (no input, no
    // caster, or a table without streams).
    [[nodiscard]] bool LoadSourceTable();

    const std::vector<EntryT>& GetEntries() const { return m_entries; }
    // The selected entry, and the mountpoint text the NTRIP page hands over
    // (its line before a request, the picked one after).
    short m_sSelectedIndex = 0;
    StringC m_oMountpntText;

private:
    std::vector<EntryT> m_entries;
};

class NtripSrcTableDlgC : public GUI::TableDialogC, public GUI::ModelHandlerC {
public:
    enum ColumnT : long { COL_Mountpnt = 0, COL_Ident = 1 };

    explicit NtripSrcTableDlgC(ConfigMountpntModelC* model);

    void OnInitDialog() override;
    // One row per entry; the row of the model's mountpoint text selected,
    // else the first. Back from the details the rows and the selection stay
    // as the details left them.
    void OnDialogActivated() override;
    void HoldRowsOnce() { m_holdRows = true; }
    long GetSelectedRow() const;
    void SelectRow(long row);

private:
    ConfigMountpntModelC* Model() const { return static_cast<ConfigMountpntModelC*>(GetModel()); }

    bool m_holdRows = false;
};

class NtripSrcTableControllerC : public GUI::ControllerC {
public:
    static constexpr long CVD_NtripSrcTable = 0;
    static constexpr long MC_Mountpnt = 0;

    explicit NtripSrcTableControllerC(ConfigMountpntModelC* model);

    void OnInitController() override;
    void OnF1Pressed() override;
    // The details of the selected entry.
    void OnF3Pressed() override;
    void OnActiveControllerClosed(long id, long code) override;

private:
    ConfigMountpntModelC* Model() const { return static_cast<ConfigMountpntModelC*>(GetModel()); }
    NtripSrcTableDlgC* Dialog() const { return static_cast<NtripSrcTableDlgC*>(GetDialog(CVD_NtripSrcTable)); }
    // The list's selected row into the model.
    void TakeSelectedRow();
};

// One tab of the details: text lines that show fields of the selected
// entry; a line whose field is the format details' rest shows what does
// not fit the line before.
class MountpntPageDlgC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    struct LineT {
        unsigned short label;
        short field; // FIELD_EMPTY_LINE: an empty line; FIELD_DETAILS_REST: the rest of the format details
    };
    static constexpr short FIELD_EMPTY_LINE = -1;
    static constexpr short FIELD_DETAILS_REST = -2;
    // Characters of the format details on their own line.
    static constexpr std::size_t DETAILS_CHARACTERS = 19;

    MountpntPageDlgC(ConfigMountpntModelC* model, std::vector<LineT> lines);

    void RefreshControls() override;

private:
    std::vector<LineT> m_layout;
    std::vector<GUI::ComboLineCtrlC*> m_lines; // null for empty lines
};

class MountpntTabbedDlgC : public GUI::TabbedDialogC, public GUI::ModelHandlerC {
public:
    explicit MountpntTabbedDlgC(ConfigMountpntModelC* model);

    void OnInitDialog() override;
    // Every tab and the title anew from the selected entry.
    void RefreshPages();

private:
    void ShowTitle();
    ConfigMountpntModelC* Model() const { return static_cast<ConfigMountpntModelC*>(GetModel()); }
};

class MountpntControllerC : public GUI::ControllerC {
public:
    static constexpr long DETAILS_DIALOG = 1;

    explicit MountpntControllerC(ConfigMountpntModelC* model);

    void OnF1Pressed() override;
    // The entry before and after.
    void OnF2Pressed() override;
    void OnF3Pressed() override;
    // A close that asks (ESC) goes back to the entry the details opened at.
    bool ConfirmClose(bool ask) override;

private:
    ConfigMountpntModelC* Model() const { return static_cast<ConfigMountpntModelC*>(GetModel()); }
    void Step(int direction);

    short m_sStartIndex = 0;
};

} // namespace GBL
