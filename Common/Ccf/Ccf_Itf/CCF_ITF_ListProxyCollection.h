#pragma once
// What the device and the station collections share: the list they are
// connected to and a cache of its record headers. A change of the list file
// (its notice on the command task, or a change made through the collection)
// has the cached headers read again at the next look-up, once.
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_ObserverCmdGen.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"

#include <atomic>
#include <vector>

namespace BSS::TSK {
class CommandTaskC;
}

namespace CCF::ITF {

// Made for the device list with its headers and the station list with its
// headers only.
template <class ListT, class HeaderT>
class ListProxyCollectionT : public BSS::TSK::CommandC, public BSS::TSK::SysComponentContainerC {
public:
    ListProxyCollectionT(const ListProxyCollectionT&) = delete;
    ListProxyCollectionT& operator=(const ListProxyCollectionT&) = delete;

    void disconnect(ListT* list);
    [[nodiscard]] long merge(ListT& other, bool overwrite);

    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override;

protected:
    // A null command task is a programming error (panic).
    explicit ListProxyCollectionT(BSS::TSK::CommandTaskC* commandTask);
    ~ListProxyCollectionT() override;

    // Takes the list, reads its headers and follows its changes. A list that
    // does not exist (yet) leaves the collection unconnected: false.
    [[nodiscard]] bool connectList(ListT* list);
    // Re-reads the cached headers from the list; none while not connected.
    void reloadHeaders(unsigned short event, unsigned long param);
    // The collection changed its list: on RC_OK the next look-up reads the
    // headers again, so it sees the change before the list's notice is
    // handled. Answers `rc`.
    [[nodiscard]] long listChanged(long rc);
    // The cached headers, read again first when the list changed since (the
    // caller holds m_mutex).
    const std::vector<HeaderT>& headers();

    BSS::TSK::MutexC m_mutex;
    // Read without the lock by proxies that hold their own lock.
    std::atomic<ListT*> m_list{nullptr};

private:
    // The list's change notice.
    void markStale(unsigned short event, unsigned long param);

    std::vector<HeaderT> m_headers;
    bool m_stale = false;
    BSS::TSK::ObserverCmdGenC m_listObserver;
};

} // namespace CCF::ITF
