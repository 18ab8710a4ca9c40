#pragma once
// Intrusive, circular, doubly linked list with a sentinel node. Changes are
// serialised on the list lock; traversals that must be safe against changes
// from other threads hold the read lock (readers first).
#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "Bss/Bss_Tsk/BSS_TSK_ReadersFirst.h"

#include <cstdint>

namespace BSS::TSK {

class ListC;

class NodeC {
public:
    NodeC() = default;
    // Leaves its list.
    virtual ~NodeC();
    NodeC(const NodeC&) = delete;
    NodeC& operator=(const NodeC&) = delete;

    virtual void addTo(ListC* list);
    virtual void removeFromList();
    ListC* getListOf() const { return m_list; }

private:
    friend class ListC;
    NodeC* m_next = nullptr;
    NodeC* m_prev = nullptr;
    ListC* m_list = nullptr;
};

class ListReadLockC : public LockC {
public:
    explicit ListReadLockC(ListC& list) : m_list(list) {}
    // The wait is unbounded; the time-out is ignored.
    void acquire(long milliseconds) override;
    void release() override;

private:
    ListC& m_list;
};

class ListWriteLockC : public LockC {
public:
    explicit ListWriteLockC(ListC& list) : m_list(list) {}
    void acquire(long milliseconds) override;
    void release() override;

private:
    ListC& m_list;
};

class ListC {
public:
    ListC();
    // Unbinds the nodes still linked; they are not destroyed.
    virtual ~ListC();
    ListC(const ListC&) = delete;
    ListC& operator=(const ListC&) = delete;

    virtual void add(NodeC* node);
    virtual void insertBefore(NodeC* reference, NodeC* node);
    virtual void insertAfter(NodeC* reference, NodeC* node);
    virtual void remove(NodeC* node);
    // Removes a node on behalf of a thread that holds the read lock.
    virtual void removeWhileTraversing(NodeC* node);
    virtual NodeC* getFirst();
    virtual NodeC* getNext(NodeC* node);
    virtual NodeC* getLast();
    virtual NodeC* getPrevious(NodeC* node);
    virtual uint32_t getNumOfNodes();

    ListReadLockC* getReadLock() { return &m_readLock; }
    ListWriteLockC* getWriteLock() { return &m_writeLock; }

protected:
    friend class ListReadLockC;
    friend class ListWriteLockC;
    void enterRead() { m_scheme.enterRead(); }
    void exitRead() { m_scheme.exitRead(); }
    void enterWrite() { m_scheme.enterWrite(); }
    void exitWrite() { m_scheme.exitWrite(); }

private:
    // True when `node` may be linked into this list (caller holds the lock).
    bool admits(NodeC* node);
    void linkBetween(NodeC* prev, NodeC* node);
    void unlink(NodeC* node);

    NodeC m_sentinel;
    uint32_t m_count = 0;
    ReadersFirstC m_scheme;
    ListReadLockC m_readLock{*this};
    ListWriteLockC m_writeLock{*this};
};

} // namespace BSS::TSK
