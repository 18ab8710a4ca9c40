#pragma once
// Commands by number: a command factory holds its command id in the
// framework's command container for as long as it exists and makes the
// command objects that menus, desktop icons and screens run.
//
// Command types: 0 plain (CommandFactoryC: a command class of the caller),
// 1 controller command (ControllerCommandFactoryC: opens one controller
// alone in a new single-controller application), 2 application command
// (ApplicationCommandFactoryC: starts an application; plug-ins may also pass
// 0), 3 function command (FunctionCommandFactoryC: calls a function).
//
// Decisions of this stand-in:
// - The command objects of types 1 to 3 ask their execute tester (a fresh
//   Tester with the command's id) whenever they run, so a command runs only
//   when its tester allows, whoever runs it (a menu, a desktop icon, the
//   container); refused, Execute answers EXECUTE_REFUSED and does nothing.
//   The tester shows its own message. Plain commands bring no tester.
// - Execute of the types 1 to 3 answers 0 when the command ran. A
//   controller command names its application after the command (type = id);
//   an application command makes the application, sets its type to the id,
//   announces it (AppLoadSyncHandlerC::StartingApp) and makes it active.
// - CommandFactoryI::ExecuteCommand makes the command, runs it and deletes
//   it; true when it ran, false when it could not be made or its tester
//   refused. CanExecute asks a fresh tester (true without one).
// - A list or menu token of 65535 or 65534 means no text.
// - Factories register in the constructor and withdraw in the destructor
//   (ABL_FactoryContainer.h).
#include "appframe/ABL_AppLoadSyncHandler.h"
#include "appframe/ABL_DefaultExecuteTester.h"
#include "appframe/ABL_FactoryContainer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_AppMgnt.h"
#include "utilkit/UTL_Command.h"

#include <memory>
#include <new>

namespace ABL {

// What a command of the templates answers when its tester refused it.
constexpr long EXECUTE_REFUSED = -1;

class CommandFactoryI {
public:
    CommandFactoryI(unsigned short listTok, unsigned short menuTok, unsigned long applId)
        : m_listTok(listTok), m_menuTok(menuTok), m_applId(applId)
    {
    }
    virtual ~CommandFactoryI() = default;
    CommandFactoryI(const CommandFactoryI&) = delete;
    CommandFactoryI& operator=(const CommandFactoryI&) = delete;

    virtual unsigned short GetListTok() const { return m_listTok; }
    virtual unsigned short GetMenuTok() const { return m_menuTok; }
    virtual unsigned long GetApplId() const { return m_applId; }
    virtual long GetCommandType() const = 0;
    // A new command object the caller runs and deletes; null when memory
    // runs out.
    virtual UTL::CommandI* CreateCommandObject() = 0;
    [[nodiscard]] virtual bool ExecuteCommand();
    virtual bool IsAvailable() const { return true; }
    [[nodiscard]] virtual bool CanExecute();
    // A fresh tester with the command's id, or null for commands without.
    virtual std::unique_ptr<UTL::ExecuteTesterI> CreateExecuteTester() const { return nullptr; }

private:
    unsigned short m_listTok;
    unsigned short m_menuTok;
    unsigned long m_applId;
};

template <class Tester>
std::unique_ptr<UTL::ExecuteTesterI> MakeExecuteTester(long commandId)
{
    auto tester = std::make_unique<Tester>();
    tester->SetCommandId(commandId);
    return tester;
}

// The command objects of types 1 to 3: Run is what the command does, once
// the tester has allowed it.
template <class Tester>
class TestedCommandC : public UTL::CommandI {
public:
    TestedCommandC(long type, long id, long applId) : UTL::CommandI(type, id, applId) {}

    long Execute() final { return CanExecute() ? Run() : EXECUTE_REFUSED; }
    std::unique_ptr<UTL::ExecuteTesterI> CreateExecuteTester() override
    {
        return MakeExecuteTester<Tester>(GetCommandId());
    }

protected:
    virtual long Run() = 0;
};

template <class Ctl, long id, class Tester = DefaultExecuteTesterC>
class ControllerCommandC : public TestedCommandC<Tester> {
public:
    explicit ControllerCommandC(long applId = 0) : TestedCommandC<Tester>(UTL::CommandI::TYPE_CONTROLLER, id, applId)
    {
    }

protected:
    long Run() override
    {
        auto app = std::make_unique<GUI::SingleControllerAppC>();
        app->SetType(id);
        auto controller = std::make_unique<Ctl>();
        if (!app->SetController(controller.get())) {
            return EXECUTE_REFUSED;
        }
        controller.release(); // the application owns it now
        if (!GUI::AppMgntC::Instance()->SetActiveApp(app.get())) {
            return EXECUTE_REFUSED;
        }
        app.release(); // the application management owns it now
        return 0;
    }
};

template <class App, long id, class Tester = DefaultExecuteTesterC>
class ApplicationCommandC : public TestedCommandC<Tester>, public AppLoadSyncHandlerC {
public:
    explicit ApplicationCommandC(long type = UTL::CommandI::TYPE_APPLICATION, long applId = 0)
        : TestedCommandC<Tester>(type, id, applId)
    {
    }

protected:
    long Run() override
    {
        auto app = std::make_unique<App>();
        app->SetType(id);
        StartingApp(static_cast<unsigned long>(id));
        if (!GUI::AppMgntC::Instance()->SetActiveApp(app.get())) {
            return EXECUTE_REFUSED;
        }
        app.release(); // the application management owns it now
        return 0;
    }
};

template <void (*function)(), long id, class Tester = DefaultExecuteTesterC>
class FunctionCommandC : public TestedCommandC<Tester> {
public:
    explicit FunctionCommandC(long applId = 0) : TestedCommandC<Tester>(UTL::CommandI::TYPE_FUNCTION, id, applId) {}

protected:
    long Run() override
    {
        function();
        return 0;
    }
};

// What every factory template shares: the registration under `id` and the
// command type.
template <long id, long type>
class RegisteredCommandFactoryC : public CommandFactoryI {
public:
    RegisteredCommandFactoryC(unsigned short listTok, unsigned short menuTok, unsigned long applId)
        : CommandFactoryI(listTok, menuTok, applId)
    {
        CommandFactoryContainerC::Instance()->RegisterFactory(id, this);
    }
    ~RegisteredCommandFactoryC() override { CommandFactoryContainerC::Withdraw(id, this); }

    long GetCommandType() const override { return type; }
};

template <class Cmd, long id, long type, unsigned short listTok, unsigned short menuTok, unsigned long applId = 0>
class CommandFactoryC : public RegisteredCommandFactoryC<id, type> {
public:
    CommandFactoryC() : RegisteredCommandFactoryC<id, type>(listTok, menuTok, applId) {}

    UTL::CommandI* CreateCommandObject() override
    {
        Cmd* command = new (std::nothrow) Cmd();
        if (command != nullptr) {
            command->SetCommandType(type);
            command->SetCommandId(id);
        }
        return command;
    }
};

template <class Ctl, long id, long type, unsigned short listTok, unsigned short menuTok, unsigned long applId = 0,
          class Tester = DefaultExecuteTesterC>
class ControllerCommandFactoryC : public RegisteredCommandFactoryC<id, type> {
public:
    ControllerCommandFactoryC() : RegisteredCommandFactoryC<id, type>(listTok, menuTok, applId) {}

    UTL::CommandI* CreateCommandObject() override
    {
        return new (std::nothrow) ControllerCommandC<Ctl, id, Tester>(static_cast<long>(applId));
    }
    std::unique_ptr<UTL::ExecuteTesterI> CreateExecuteTester() const override { return MakeExecuteTester<Tester>(id); }
};

template <class App, long id, long type, unsigned short listTok, unsigned short menuTok, unsigned long applId = 0,
          class Tester = DefaultExecuteTesterC>
class ApplicationCommandFactoryC : public RegisteredCommandFactoryC<id, type> {
public:
    ApplicationCommandFactoryC() : RegisteredCommandFactoryC<id, type>(listTok, menuTok, applId) {}

    UTL::CommandI* CreateCommandObject() override
    {
        return new (std::nothrow) ApplicationCommandC<App, id, Tester>(type, static_cast<long>(applId));
    }
    std::unique_ptr<UTL::ExecuteTesterI> CreateExecuteTester() const override { return MakeExecuteTester<Tester>(id); }
};

template <void (*function)(), long id, unsigned short listTok, unsigned short menuTok, unsigned long applId = 0,
          class Tester = DefaultExecuteTesterC>
class FunctionCommandFactoryC : public RegisteredCommandFactoryC<id, UTL::CommandI::TYPE_FUNCTION> {
public:
    FunctionCommandFactoryC() : RegisteredCommandFactoryC<id, UTL::CommandI::TYPE_FUNCTION>(listTok, menuTok, applId)
    {
    }

    UTL::CommandI* CreateCommandObject() override
    {
        return new (std::nothrow) FunctionCommandC<function, id, Tester>(static_cast<long>(applId));
    }
    std::unique_ptr<UTL::ExecuteTesterI> CreateExecuteTester() const override { return MakeExecuteTester<Tester>(id); }
};

} // namespace ABL
