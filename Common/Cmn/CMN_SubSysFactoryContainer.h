#pragma once
// The process-wide registry of sub-system factories: four slots, id 0 being
// the survey application base's. Factories register before the firmware
// starts and are dropped by the system root's cleanup, all on one thread,
// so the registry takes no lock.
namespace CMN {

class SubSysFactoryI;
class CommonSystemC;

class SubSysFactoryContainerC {
public:
    static constexpr short COUNT = 4;

    // Creates the registry on first use.
    static SubSysFactoryContainerC* getInstance();

    // Each throws SubSysFactoryContainerErrorC: INVALID_ID for an id outside
    // 0..3; addSubSysFactory also NULL_FACTORY and ALREADY_ADDED.
    void addSubSysFactory(short id, SubSysFactoryI* factory);
    SubSysFactoryI* getSubSysFactory(short id);
    // Lets a registered factory destroy its component, then frees the slot.
    void removeSubSysFactory(short id);
    short getCount() const { return COUNT; }

private:
    friend class CommonSystemC;
    SubSysFactoryContainerC() = default;
    // Empties every slot and frees the registry (end of a system run).
    static void removeInstance();
    static void checkId(short id);

    SubSysFactoryI* m_factories[COUNT] = {};
    static SubSysFactoryContainerC* c_pSubSysFactoryContainer;
};

} // namespace CMN
