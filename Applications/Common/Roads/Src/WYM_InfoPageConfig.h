#pragma once
// The info page of a set-out type: which of the lines of the measuring
// screen's info page the user may choose (the items), which 16 are shown by
// default and which 16 the user chose. Each set-out method owns the
// configuration of its type (NewInfoPageConfig).
//
// - An item names one line: ids 0 (an empty line) and 1 (a half empty
//   line) of application 0, 154 the framework's value line, and the roads'
//   value lines (application 10040). A roads item added without a text
//   token takes the caption token of its value line.
// - The user's choice is the record (10040, set-out type) of the active
//   configuration set, version 2: the 16 line ids as signed 32-bit values,
//   line 1 first. No record, another version or no active user set (the
//   plug-in makes its methods as it loads) gives the default lines; stored
//   ids are taken as they are, whether an item offers them or not.
// - StoreInfoMask writes that record and, when it was stored, tells the
//   configuration's subject (5016, the set-out type).
// - SetInfoLineId takes only an id an item offers (by id alone).
// - CreateInfoMaskCtrl makes the list line with which the display mask
//   editor chooses one line: captions 6438 to 6453 by line number, one
//   entry per item in item order; an item without a token takes one from
//   the line's factory (ABL_ComboLineFactory.h), or the empty and half
//   empty lines' own, and keeps it. The list is searched by the toolkit's
//   own keys (it has no search modes).
#include "obs/OBS_Subject.h"
#include "utilkit/String.h"
#include "utilkit/UTL_TextTable.h"

#include <array>
#include <initializer_list>
#include <memory>
#include <vector>

namespace GUI {
class ComboLineCtrlC;
}

namespace WYM {

struct InfoMaskItemT {
    // No token given: the list looks the line's name up when it is made.
    static constexpr unsigned short NO_TOKEN = UTL::TextTableC::NO_TEXT;

    long id = 0;
    unsigned short token = NO_TOKEN;
    unsigned long applId = 0;
};

struct InfoPageConfigDataC;

class InfoPageConfigC {
public:
    static constexpr unsigned short LINES = 16;
    static constexpr long EMPTY_LINE = 0;
    static constexpr long HALF_EMPTY_LINE = 1;
    static constexpr unsigned short EV_INFO_MASK_STORED = 5016;
    // The second DTM was switched on (parameter 1) or off (0).
    static constexpr unsigned short EV_SECOND_DTM = 5025;

    InfoPageConfigC(long setoutType, unsigned short nameToken);
    virtual ~InfoPageConfigC();
    InfoPageConfigC(const InfoPageConfigC&) = delete;
    InfoPageConfigC& operator=(const InfoPageConfigC&) = delete;

    long GetSetoutType() const;
    unsigned short GetSetoutNameTok() const;
    // False for an index above 15.
    bool GetInfoLineId(unsigned short index, long& id) const;
    bool GetDfltInfoLineId(unsigned short index, long& id) const;
    // Also the application of the last item with that id; false for a bad
    // index or an id no item has.
    bool GetInfoLineId(unsigned short index, long& id, unsigned long& applId) const;
    // False for an index of 16 or more or an id no item offers.
    bool SetInfoLineId(unsigned short index, long id);

    const std::vector<InfoMaskItemT>& GetItems() const;

    void LoadInfoMask();
    [[nodiscard]] bool StoreInfoMask();
    OBS::SubjectC* GetSubject();

    // A new list line for line `lineNumber` (1 to 16); the caller owns it.
    GUI::ComboLineCtrlC* CreateInfoMaskCtrl(unsigned short lineNumber);

protected:
    bool SetDfltInfoLineId(unsigned short index, long id);
    // False when an item of that id and application is there.
    bool AddInfoMaskItem(long id, unsigned long applId, unsigned short token = InfoMaskItemT::NO_TOKEN);
    // What every subclass does: the roads items `offered` in order, then
    // 154, the half empty and the empty line; defaults lines 1 to 8 from
    // `defaults`, half empty lines after; then the stored choice.
    void Build(const std::vector<long>& offered, std::initializer_list<long> defaults);

private:
    std::unique_ptr<InfoPageConfigDataC> m_data;
};

// The fifteen set-out types' configurations (WYM_SetoutMethod.h).
class StakeStringlineInfoPageConfigC : public InfoPageConfigC {
public:
    StakeStringlineInfoPageConfigC();
};
class CheckStringlineInfoPageConfigC : public InfoPageConfigC {
public:
    CheckStringlineInfoPageConfigC();
};
class StakeIndivStringlineInfoPageConfigC : public InfoPageConfigC {
public:
    StakeIndivStringlineInfoPageConfigC();
};
class CheckIndivStringlineInfoPageConfigC : public InfoPageConfigC {
public:
    CheckIndivStringlineInfoPageConfigC();
};
class StakeXSlopeInfoPageConfigC : public InfoPageConfigC {
public:
    StakeXSlopeInfoPageConfigC();
};
class CheckXSlopeInfoPageConfigC : public InfoPageConfigC {
public:
    CheckXSlopeInfoPageConfigC();
};
class StakeSlopeInfoPageConfigC : public InfoPageConfigC {
public:
    StakeSlopeInfoPageConfigC();
};
class CheckSlopeInfoPageConfigC : public InfoPageConfigC {
public:
    CheckSlopeInfoPageConfigC();
};
class StakeManualSlopeInfoPageConfigC : public InfoPageConfigC {
public:
    StakeManualSlopeInfoPageConfigC();
};
class CheckManualSlopeInfoPageConfigC : public InfoPageConfigC {
public:
    CheckManualSlopeInfoPageConfigC();
};
class StakeCrownInfoPageConfigC : public InfoPageConfigC {
public:
    StakeCrownInfoPageConfigC();
};
class CheckCrownInfoPageConfigC : public InfoPageConfigC {
public:
    CheckCrownInfoPageConfigC();
};
class StakeLayerInfoPageConfigC : public InfoPageConfigC {
public:
    StakeLayerInfoPageConfigC();
};
class CheckLayerInfoPageConfigC : public InfoPageConfigC {
public:
    CheckLayerInfoPageConfigC();
};
class CheckDTMInfoPageConfigC : public InfoPageConfigC {
public:
    CheckDTMInfoPageConfigC();
};

// The configuration of a set-out type's info page; a plain one (no items)
// for a type without its own.
InfoPageConfigC* NewInfoPageConfig(long setoutType);

// The title and help texts of the roads' panels (dialogs, pages, menus), by
// panel id and, for some, the active set-out type. Each text is a token of
// the roads' texts; a panel without one has an empty text. The reference
// answered stays valid until the next call of the same kind.
class PanelInfoC {
public:
    virtual ~PanelInfoC() = default;
    virtual const StringC& GetTitleStr(long panelId);
    virtual const StringC& GetHelpStr(long panelId);

    // The tokens themselves, UTL::TextTableC::NO_TEXT for none.
    static unsigned short TitleTok(long panelId, long setoutType);
    static unsigned short HelpTok(long panelId, long setoutType);

private:
    StringC m_title;
    StringC m_help;
};

} // namespace WYM
