#pragma once
// A component that runs each phase over its children: init and start from
// first to last, the others from last to first. Children are not owned.
#include "Bss/Bss_Tsk/BSS_TSK_SysComponent.h"

namespace BSS::TSK {

class SysComponentContainerC : public SysComponentC {
public:
    SysComponentContainerC() = default;

    void init(StartModeT mode) override;
    void start(StartModeT mode) override;
    void stop(StopModeT mode) override;
    [[nodiscard]] bool waitForStop(long milliseconds) override;
    void kill(StopModeT mode) override;
    void cleanup(StopModeT mode) override;
    long test(TestModeT mode) override;

    virtual void addComponent(SysComponentC* component);
    virtual void insertBefore(SysComponentC* reference, SysComponentC* component);
    virtual void insertAfter(SysComponentC* reference, SysComponentC* component);
    virtual void removeComponent(SysComponentC* component);
    virtual void removeWhileTraversing(SysComponentC* component);
    virtual SysComponentC* getFirst();
    virtual SysComponentC* getNext(SysComponentC* component);
    virtual SysComponentC* getLast();
    virtual SysComponentC* getPrevious(SysComponentC* component);
    virtual uint32_t getNumOfNodes();

    ListReadLockC* getReadLock() { return m_children.getReadLock(); }
    ListWriteLockC* getWriteLock() { return m_children.getWriteLock(); }

protected:
    // A lock the walks of init, start, stop, waitForStop, kill and cleanup hold,
    // for a container whose children are added or removed on other threads
    // under the same lock. The children walked must never take it.
    void guardWalksWith(LockC& lock) { m_walkLock = &lock; }

    // Brings a child added or removed while the container is initialised or
    // started into line with the container's state.
    void manageAdd(SysComponentC* component);
    void manageRemove(SysComponentC* component);

    bool m_bManage = true;

    // The wait's time-out is logged already, with the child that did not
    // stop: only the kill is.
    void logKillAfterTimeOut(long milliseconds) override;

private:
    enum class PhaseT { Stop, Kill, Cleanup };
    void runBackwards(PhaseT phase, StopModeT mode);

    ListC m_children;
    LockC* m_walkLock = nullptr;
};

} // namespace BSS::TSK
