/*
 * Links nodes it does not own into a ring that begins and ends at m_sentinel, so joining and
 * leaving need no special case for an empty list or an end. Changes take the write side of
 * m_scheme through m_writeLock, then go through admits and linkBetween, or through unlink. The
 * getters take no lock, so a walk that other threads could disturb has to run under getReadLock().
 * A node's m_list tells which list it is in and decides whether a request is carried out.
 */
#include "Bss/Bss_Tsk/BSS_TSK_List.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"

#include <cstdint>

namespace BSS::TSK {

NodeC::~NodeC()
{
    removeFromList();
}

void NodeC::addTo(ListC* list)
{
    list->add(this);
}

void NodeC::removeFromList()
{
    if (ListC* list = m_list) {
        list->remove(this);
    }
}

void ListReadLockC::acquire(long)
{
    m_list.enterRead();
}

void ListReadLockC::release()
{
    m_list.exitRead();
}

void ListWriteLockC::acquire(long)
{
    m_list.enterWrite();
}

void ListWriteLockC::release()
{
    m_list.exitWrite();
}

ListC::ListC()
{
    m_sentinel.m_next = &m_sentinel;
    m_sentinel.m_prev = &m_sentinel;
}

ListC::~ListC()
{
    m_scheme.enterWrite();
    for (NodeC* node = m_sentinel.m_next; node != &m_sentinel; node = node->m_next) {
        // Only m_list is cleared: the loop still needs m_next, and a null m_list keeps the node's
        // later destructor away from this list.
        node->m_list = nullptr;
    }
    m_scheme.exitWrite();
}

bool ListC::admits(NodeC* node)
{
    // A node that is already here is refused quietly and keeps its place.
    if (node == nullptr || node->m_list == this) {
        return false;
    }
    if (node->m_list != nullptr) {
        SYS_PANIC("W: ~ListC(this = 0x%lx, newnode = 0x%lx): node in two lists?\r\n",
                  reinterpret_cast<intptr_t>(this), reinterpret_cast<intptr_t>(node));
        return false;
    }
    return true;
}

void ListC::linkBetween(NodeC* prev, NodeC* node)
{
    // On an empty list prev and next are both the sentinel, so its two links end up at the node.
    NodeC* next = prev->m_next;
    node->m_prev = prev;
    node->m_next = next;
    prev->m_next = node;
    next->m_prev = node;
    node->m_list = this;
    ++m_count;
}

void ListC::unlink(NodeC* node)
{
    if (node == nullptr || m_count == 0 || node->m_list != this) {
        return;
    }
    node->m_prev->m_next = node->m_next;
    node->m_next->m_prev = node->m_prev;
    node->m_next = nullptr;
    node->m_prev = nullptr;
    node->m_list = nullptr;
    --m_count;
}

void ListC::add(NodeC* node)
{
    GuardC guard(m_writeLock);
    if (admits(node)) {
        linkBetween(m_sentinel.m_prev, node);
    }
}

void ListC::insertBefore(NodeC* reference, NodeC* node)
{
    GuardC guard(m_writeLock);
    if (reference && reference->m_list == this && admits(node)) {
        linkBetween(reference->m_prev, node);
    }
}

void ListC::insertAfter(NodeC* reference, NodeC* node)
{
    GuardC guard(m_writeLock);
    if (reference && reference->m_list == this && admits(node)) {
        linkBetween(reference, node);
    }
}

void ListC::remove(NodeC* node)
{
    GuardC guard(m_writeLock);
    unlink(node);
}

void ListC::removeWhileTraversing(NodeC* node)
{
    if (node == nullptr) {
        return;
    }
    // remove() would wait for the write side that the caller's own read keeps taken.
    m_scheme.writeWhileReading([&] { unlink(node); });
}

NodeC* ListC::getFirst()
{
    return m_sentinel.m_next == &m_sentinel ? nullptr : m_sentinel.m_next;
}

NodeC* ListC::getNext(NodeC* node)
{
    if (node == nullptr || node->m_list != this || node->m_next == &m_sentinel) {
        return nullptr;
    }
    return node->m_next;
}

NodeC* ListC::getLast()
{
    return m_sentinel.m_prev == &m_sentinel ? nullptr : m_sentinel.m_prev;
}

NodeC* ListC::getPrevious(NodeC* node)
{
    if (node == nullptr || node->m_list != this || node->m_prev == &m_sentinel) {
        return nullptr;
    }
    return node->m_prev;
}

uint32_t ListC::getNumOfNodes()
{
    return m_count;
}

} // namespace BSS::TSK
