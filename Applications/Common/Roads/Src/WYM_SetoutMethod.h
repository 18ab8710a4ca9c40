#pragma once
// The interface of every set-out method (the calculation engine behind one
// way of staking or checking a road) and the container that owns the
// methods of a sub-application and knows which one is active.
//
// Built here is what the road model, the layer and the configuration
// container call; the calculation steps every method shares are added by
// the set-out engine on top of this interface:
// - A method owns its info page configuration (its set-out type and name
//   token) and its extras menu configuration, and its set-out model through
//   the model handler (reference counted).
// - The road-model observer routes the road model's notifications to
//   OnRoadModelChanged; Activate attaches it (only when this method's type
//   is the active one and the road model is registered), Deactivate
//   detaches it.
// - Methods are not copied: the configurations and the observer are owned.
#include "WYM_RoadValues.h"

#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_Model.h"

#include <array>
#include <memory>

namespace WYM {

class SetoutModelC;

// The set-out type and name token of a method's info page.
class InfoPageConfigC {
public:
    InfoPageConfigC(long setoutType, unsigned short nameToken) : m_type(setoutType), m_nameToken(nameToken) {}
    virtual ~InfoPageConfigC() = default;
    long GetSetoutType() const { return m_type; }
    unsigned short GetSetoutNameTok() const { return m_nameToken; }

private:
    long m_type;
    unsigned short m_nameToken;
};

// The extras menu a measuring screen shows for a method; the screens
// derive one class per method family.
class MenuConfigC {
public:
    virtual ~MenuConfigC() = default;
};

// Result codes of the set-out framework.
enum SetoutResultT : long {
    SR_OK = 0,
    SR_DEF_CHAINAGE_INVALID = 23,
    SR_OBJECT_MISSING = 41,
    SR_NOT_OFFERED = 45,
};

class SetoutMethodI : public OBS::CommandC, public GUI::ModelHandlerC {
public:
    // Takes over both configurations (either may be null).
    SetoutMethodI(InfoPageConfigC* infoPage, MenuConfigC* extrasMenu);
    ~SetoutMethodI() override;
    SetoutMethodI(const SetoutMethodI&) = delete;
    SetoutMethodI& operator=(const SetoutMethodI&) = delete;

    SetoutModelC* GetSetoutModel() const;
    long GetSetoutType() const;
    InfoPageConfigC* GetInfoPageConfig() const { return m_infoPage.get(); }
    MenuConfigC* GetExtraMenuConfig() const { return m_extrasMenu.get(); }

    // The whole calculation for the current position.
    virtual long CalculateLevel(DoubleC* designHeight) = 0;
    virtual long SetDefChainageToDefCoords() { return SR_NOT_OFFERED; }
    virtual bool SetFixedModelData() { return false; }
    // Creates the set-out model when there is none and clears the method's state.
    virtual void Init() {}
    virtual long SetDefCoordsToDefChainage() = 0;
    // A notification of the road model's subject.
    virtual void OnRoadModelChanged(unsigned short event, unsigned long param) = 0;
    virtual bool Activate();
    virtual void Deactivate();

private:
    void RoadModelNotified(unsigned short event, unsigned long param) { OnRoadModelChanged(event, param); }

    std::unique_ptr<InfoPageConfigC> m_infoPage;
    std::unique_ptr<MenuConfigC> m_extrasMenu;
    OBS::ObserverC m_roadModelObserver;
};

class SetoutMethodContainerC {
public:
    static constexpr unsigned short SLOTS = 20;

    SetoutMethodContainerC() = default;
    virtual ~SetoutMethodContainerC() = default;
    SetoutMethodContainerC(const SetoutMethodContainerC&) = delete;
    SetoutMethodContainerC& operator=(const SetoutMethodContainerC&) = delete;

    unsigned short GetSetoutMethodCount() const;
    SetoutMethodI* GetSetoutMethodByIndex(unsigned short index) const;
    SetoutMethodI* GetSetoutMethodById(long setoutType) const;
    SetoutMethodI* GetActiveSetoutMethod() const { return GetSetoutMethodById(m_activeType); }
    long GetActiveSetoutType() const { return m_activeType; }
    // Deactivates the active method (when the type changes) and makes the
    // method of that type active without activating it; false, none active,
    // when no method has the type.
    bool SetActiveSetoutMethod(long setoutType);

protected:
    // Takes over the method; false (the caller keeps it) for null, for a
    // type already held and when all 20 slots are used.
    [[nodiscard]] bool AddSetoutMethod(SetoutMethodI* method);

private:
    std::array<std::unique_ptr<SetoutMethodI>, SLOTS> m_methods;
    long m_activeType = 0;
};

} // namespace WYM
