#pragma once
// The task table (ids 0 to 35) and the process-wide task manager that
// serves it. The firmware core derives its own manager for further ids.
#include <memory>

namespace OS {
class ThreadLocalSlotC;
}

namespace BSS::TSK {

class TaskC;

class TaskMgrC {
public:
    struct TaskOptionsT {
        long priority;  // 0 most urgent, 255 least
        long options;   // stored and reported only
        long stackSize; // bytes
        const char* name;
    };
    static constexpr unsigned TASK_COUNT = 36;
    static const TaskOptionsT aTaskOptions[TASK_COUNT];

    virtual ~TaskMgrC();
    virtual long getPriority(unsigned char id);
    virtual long getOptions(unsigned char id);
    virtual long getStackSize(unsigned char id);
    virtual const char* getName(unsigned char id);

    // Panics and answers null when no manager is installed.
    static TaskMgrC* getInstance();
    unsigned long getTimerResolution() const { return m_timerResolution; }

protected:
    TaskMgrC();
    static void setInstance(TaskMgrC* manager);
    // Whether a manager is installed, without the panic of getInstance.
    static bool hasInstance() { return c_pMgr != nullptr; }

private:
    friend class TaskC;
    void setCurrentTask(TaskC* task);
    TaskC* getCurrentTask() const;

    std::unique_ptr<OS::ThreadLocalSlotC> m_slot;
    unsigned long m_timerResolution = 1;
    static TaskMgrC* c_pMgr;
};

} // namespace BSS::TSK
