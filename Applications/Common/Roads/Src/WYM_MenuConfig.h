#pragma once
// The entries of a roads menu: the main, configuration and set-out menus
// of the road configuration and the extras menu of each set-out method.
// Each configuration is a class whose constructor appends its entries; an
// entry is a controller id (main and configuration menus), a set-out type
// (set-out menus) or a command id (extras menus: 5001 to 5016 the extras
// commands, 5000 a fixed entry shown disabled) with its text.
#include "utilkit/UTL_TextTable.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace WYM {

struct MenuItemT {
    MenuItemT() = default;
    MenuItemT(std::int32_t itemId, unsigned short token, unsigned long applId)
        : id(itemId), textToken(token), applicationId(applId)
    {
    }

    std::int32_t id = 0;
    // None: the text comes from elsewhere (the extras commands).
    unsigned short textToken = UTL::TextTableC::NO_TEXT;
    unsigned long applicationId = 0;
};

struct MenuConfigDataC;

class MenuConfigC {
public:
    MenuConfigC();
    virtual ~MenuConfigC();
    MenuConfigC(const MenuConfigC&) = delete;
    MenuConfigC& operator=(const MenuConfigC&) = delete;

    unsigned short GetItemCount() const;
    // Null when `index` is not below the count.
    const MenuItemT* GetItem(unsigned short index) const;

protected:
    void AddItem(const MenuItemT& item);
    // Entries (id, text token) of the roads' text application.
    void AddItems(std::initializer_list<std::pair<std::int32_t, unsigned short>> items);
    // Extras commands, whose texts come from the commands.
    void AddCommands(std::initializer_list<std::int32_t> ids);

private:
    std::unique_ptr<MenuConfigDataC> m_data;
};

class RoadMainMenuConfigC : public MenuConfigC {
public:
    RoadMainMenuConfigC();
};
class RoadConfigMenuConfigC : public MenuConfigC {
public:
    RoadConfigMenuConfigC();
};
class RoadStakeMenuConfigC : public MenuConfigC {
public:
    RoadStakeMenuConfigC();
};
class RoadCheckMenuConfigC : public MenuConfigC {
public:
    RoadCheckMenuConfigC();
};

// The extras menus, by the set-out methods that show them.
class StakeStringlineExtraMenuConfigC : public MenuConfigC {
public:
    StakeStringlineExtraMenuConfigC();
};
class CheckStringlineExtraMenuConfigC : public MenuConfigC {
public:
    CheckStringlineExtraMenuConfigC();
};
class StakeSlopeExtraMenuConfigC : public MenuConfigC {
public:
    StakeSlopeExtraMenuConfigC();
};
class CheckSlopeExtraMenuConfigC : public MenuConfigC {
public:
    CheckSlopeExtraMenuConfigC();
};
class StakeXSlopeExtraMenuConfigC : public MenuConfigC {
public:
    StakeXSlopeExtraMenuConfigC();
};
class CheckXSlopeExtraMenuConfigC : public MenuConfigC {
public:
    CheckXSlopeExtraMenuConfigC();
};
class StakeCrownExtraMenuConfigC : public MenuConfigC {
public:
    StakeCrownExtraMenuConfigC();
};
class CheckCrownExtraMenuConfigC : public MenuConfigC {
public:
    CheckCrownExtraMenuConfigC();
};
class StakeLayerExtraMenuConfigC : public MenuConfigC {
public:
    StakeLayerExtraMenuConfigC();
};
class CheckLayerExtraMenuConfigC : public MenuConfigC {
public:
    CheckLayerExtraMenuConfigC();
};
class CheckDTMExtraMenuConfigC : public MenuConfigC {
public:
    CheckDTMExtraMenuConfigC();
};

// The extras menu configuration of the method of `setoutType` (stake and
// check individual stringline share the stringline ones, manual slope the
// slope ones); an empty configuration for a type without extras.
MenuConfigC* NewExtraMenuConfig(long setoutType);

} // namespace WYM
