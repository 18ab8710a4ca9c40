#pragma once
// The framework's three factory containers: controllers by controller id,
// commands by command id, combo lines by (combo-line id, text application
// id). The registering libraries' static factory objects register at load
// time and unregister at unload; the host empties all three with Cleanup
// when its screen window goes, in the order command, combo line, controller.
// The containers never free a factory.
//
// Decisions of this stand-in:
// - Each container is made on first use and never destroyed: registrations
//   run from static initialisers of any library in any order, and a factory
//   destroyed at process exit or at a plug-in's unload, before or after
//   Cleanup, still finds its container.
// - A key registered twice keeps its first factory and the second
//   registration is refused (false); a null factory is refused. The factory
//   templates report a refused registration as a panic: two factories
//   under one id are a fault of the registering libraries.
// - The factory templates withdraw their registration with Withdraw, which
//   drops the key only while it is still theirs: a refused duplicate, or a
//   factory whose key was emptied by Cleanup and taken by another since,
//   leaves the other's registration alone when it goes. The static
//   UnRegisterFactory drops whatever the key holds.
// - Registration, lookup and removal may come from any thread. Creating
//   runs the factory outside the container's lock, so a factory may
//   register others while it creates.
// - CreateComboLineCtrl(id, model, applId) looks for the line of the text
//   application first and falls back to the shared line (applId 0). With a
//   model it hands the model to the line's model handler; a line that has
//   none, or refuses the model, is deleted and the answer is null (the
//   caller keeps the model). Without a model the caller binds the line.
// - ExecuteCommand answers true when the command exists and ran; false when
//   there is none or its tester refused (CommandFactoryI::ExecuteCommand).
//   GetMenuTok answers UTL::TextTableC::NO_TEXT for an unknown command.
#include <cstddef>
#include <map>
#include <mutex>
#include <vector>
#include <utility>
#include <vector>

namespace GUI {
class ComboLineCtrlC;
class ControllerC;
class ModelC;
} // namespace GUI
namespace UTL {
class CommandI;
}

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
    // The keys registered now, in ascending order (the menus list the
    // registry with it; a key may be withdrawn before its factory is asked).
    std::vector<KeyT> GetKeys() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<KeyT> keys;
        keys.reserve(m_factories.size());
        for (const auto& entry : m_factories) {
            keys.push_back(entry.first);
        }
        return keys;
    }
    // The registrations now, by key.
    std::vector<std::pair<KeyT, FactoryT*>> GetEntries() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return {m_factories.begin(), m_factories.end()};
    }

protected:
    FactoryContainerC() = default;
    ~FactoryContainerC() = default;

    [[nodiscard]] bool add(const KeyT& key, FactoryT* factory)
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
    static void removeIfHeld(const KeyT& key, const FactoryT* factory)
    {
        FactoryContainerC& self = *Instance();
        std::lock_guard<std::mutex> lock(self.m_mutex);
        const auto it = self.m_factories.find(key);
        if (it != self.m_factories.end() && it->second == factory) {
            self.m_factories.erase(it);
        }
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
    [[nodiscard]] bool RegisterFactory(long id, ControllerFactoryI* factory) { return add(id, factory); }
    static void UnRegisterFactory(long id) { remove(id); }
    static void Withdraw(long id, const ControllerFactoryI* factory) { removeIfHeld(id, factory); }
    ControllerFactoryI* GetFactory(long id) const { return find(id); }
    // A new controller the caller owns, or null when no factory has the id.
    GUI::ControllerC* CreateController(long id) const;
};

class CommandFactoryContainerC : public FactoryContainerC<CommandFactoryContainerC, long, CommandFactoryI> {
public:
    [[nodiscard]] bool RegisterFactory(long id, CommandFactoryI* factory) { return add(id, factory); }
    static void UnRegisterFactory(long id) { remove(id); }
    static void Withdraw(long id, const CommandFactoryI* factory) { removeIfHeld(id, factory); }
    CommandFactoryI* GetFactory(long id) const { return find(id); }
    // A new command object the caller runs and deletes, or null.
    UTL::CommandI* CreateCommandObject(long id) const;
    bool ExecuteCommand(long id) const;
    unsigned short GetMenuTok(long id) const;
};

class ComboLineFactoryContainerC
    : public FactoryContainerC<ComboLineFactoryContainerC, std::pair<long, long>, ComboLineFactoryI> {
public:
    [[nodiscard]] bool RegisterFactory(long id, ComboLineFactoryI* factory, long applId = 0)
    {
        return add({id, applId}, factory);
    }
    static void UnRegisterFactory(long id, long applId = 0) { remove({id, applId}); }
    static void Withdraw(long id, long applId, const ComboLineFactoryI* factory)
    {
        removeIfHeld({id, applId}, factory);
    }
    ComboLineFactoryI* GetFactory(long id, long applId = 0) const { return find({id, applId}); }
    // A new line the caller owns, or null (see the decisions above).
    GUI::ComboLineCtrlC* CreateComboLineCtrl(long id, GUI::ModelC* model = nullptr, long applId = 0) const;
};

extern template class FactoryContainerC<ControllerFactoryContainerC, long, ControllerFactoryI>;
extern template class FactoryContainerC<CommandFactoryContainerC, long, CommandFactoryI>;
extern template class FactoryContainerC<ComboLineFactoryContainerC, std::pair<long, long>, ComboLineFactoryI>;

} // namespace ABL
