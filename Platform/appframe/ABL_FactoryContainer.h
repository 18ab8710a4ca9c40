#pragma once
// The framework's three factory containers: controllers by controller id,
// commands by command id, combo lines by (combo-line id, text application
// id). The registering libraries' static factory objects register at load
// time and unregister at unload; the host empties all three with Cleanup
// when its screen window goes, in the order command, combo line, controller.
// The containers never free a factory.
//
// Decisions of this stand-in: a key registered twice keeps its first
// factory and the second registration is refused (false); a null factory
// is refused. Registration may come from any thread.
#include <cstddef>
#include <map>
#include <mutex>
#include <utility>

namespace ABL {

class ControllerFactoryI;
class CommandFactoryI;
class ComboLineFactoryI;

template <class ContainerT, class KeyT, class FactoryT>
class FactoryContainerC {
public:
    static ContainerT* Instance();
    static void Cleanup()
    {
        FactoryContainerC& self = *Instance();
        std::lock_guard<std::mutex> lock(self.m_mutex);
        self.m_factories.clear();
    }
    std::size_t GetCount() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_factories.size();
    }

protected:
    FactoryContainerC() = default;

    bool add(const KeyT& key, FactoryT* factory)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return factory != nullptr && m_factories.emplace(key, factory).second;
    }
    static void remove(const KeyT& key)
    {
        FactoryContainerC& self = *Instance();
        std::lock_guard<std::mutex> lock(self.m_mutex);
        self.m_factories.erase(key);
    }
    FactoryT* find(const KeyT& key) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_factories.find(key);
        return it == m_factories.end() ? nullptr : it->second;
    }

private:
    mutable std::mutex m_mutex;
    std::map<KeyT, FactoryT*> m_factories;
};

class ControllerFactoryContainerC
    : public FactoryContainerC<ControllerFactoryContainerC, long, ControllerFactoryI> {
public:
    bool RegisterFactory(long id, ControllerFactoryI* factory) { return add(id, factory); }
    static void UnRegisterFactory(long id) { remove(id); }
    ControllerFactoryI* GetFactory(long id) const { return find(id); }
};

class CommandFactoryContainerC : public FactoryContainerC<CommandFactoryContainerC, long, CommandFactoryI> {
public:
    bool RegisterFactory(long id, CommandFactoryI* factory) { return add(id, factory); }
    static void UnRegisterFactory(long id) { remove(id); }
    CommandFactoryI* GetFactory(long id) const { return find(id); }
};

class ComboLineFactoryContainerC
    : public FactoryContainerC<ComboLineFactoryContainerC, std::pair<long, long>, ComboLineFactoryI> {
public:
    bool RegisterFactory(long id, ComboLineFactoryI* factory, long applId = 0)
    {
        return add({id, applId}, factory);
    }
    static void UnRegisterFactory(long id, long applId = 0) { remove({id, applId}); }
    ComboLineFactoryI* GetFactory(long id, long applId = 0) const { return find({id, applId}); }
};

extern template class FactoryContainerC<ControllerFactoryContainerC, long, ControllerFactoryI>;
extern template class FactoryContainerC<CommandFactoryContainerC, long, CommandFactoryI>;
extern template class FactoryContainerC<ComboLineFactoryContainerC, std::pair<long, long>, ComboLineFactoryI>;

} // namespace ABL
