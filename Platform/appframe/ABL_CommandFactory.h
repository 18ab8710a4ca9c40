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
// - The command objects of types 1 to 3 bring their execute tester (a
//   fresh Tester with the command's id, UTL::CommandI::CreateExecuteTester).
//   Whoever runs a command asks it once before (UTL_Command.h): the
//   desktop for icons and soft keys, ExecuteCommand here. A refusing tester
//   shows its own message. Plain commands bring a tester of their own or
//   none.
// - Execute of the types 1 to 3 answers 0 when the command ran. A
//   controller command names its application after the command (type = id);
//   its controller carries the controller id given as the factory's last
//   template argument as its type (0: none), as a controller made by that
//   id does (ABL_ControllerFactory.h), so a controller class registered
//   under several ids opens as the one the command names;
//   an application command makes the application, sets its type to the id,
//   announces it (AppLoadSyncHandlerC::StartingApp) and makes it active.
// - CommandFactoryI::ExecuteCommand makes the command, asks it whether it
//   may run, runs it and deletes it; true when it ran, false when it could
//   not be made, its tester refused or it could not start what it stands
//   for. CanExecute asks a fresh command of the factory (false when none
//   can be made).
// - A list or menu token of UTL::TextTableC::NO_TEXT or NO_MENU_TEXT means no
//   text; the menu text is
//   the menu token of the text application of the command's application id
//   (0: the shared texts).
// - StartsApplication answers whether the factory's commands start an
//   application (ApplicationCommandFactoryC, whatever command type it
//   records: plug-ins and some framework rows pass 0). The program menu
//   lists these; the main menu the other commands with a menu text.
// - Factories register in the constructor and withdraw in the destructor
//   (ABL_FactoryContainer.h); a factory refused for a taken id stays
//   unregistered and is reported as a panic.
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "appframe/ABL_AppLoadSyncHandler.h"
#include "appframe/ABL_DefaultExecuteTester.h"
#include "appframe/ABL_FactoryContainer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_AppMgnt.h"
#include "utilkit/UTL_Command.h"

#include <memory>
#include <new>

namespace ABL {

// What a command of the templates answers when it could not start what it
// stands for.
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
    virtual bool StartsApplication() const { return false; }

private:
    unsigned short m_listTok;
    unsigned short m_menuTok;
    unsigned long m_applId;
};

// The command objects of types 1 to 3, with their tester.
template <class Tester>
class TestedCommandC : public UTL::CommandI {
public:
    TestedCommandC(long type, long id, long applId) : UTL::CommandI(type, id, applId) {}

    std::unique_ptr<UTL::ExecuteTesterI> CreateExecuteTester() override
    {
        auto tester = std::make_unique<Tester>();
        tester->SetCommandId(GetCommandId());
        return tester;
    }
};

template <class Ctl, long id, class Tester = DefaultExecuteTesterC, long controllerType = 0>
class ControllerCommandC : public TestedCommandC<Tester> {
public:
    explicit ControllerCommandC(long applId = 0) : TestedCommandC<Tester>(UTL::CommandI::TYPE_CONTROLLER, id, applId)
    {
    }

    long Execute() override
    {
        auto app = std::make_unique<GUI::SingleControllerAppC>();
        app->SetType(id);
        auto controller = std::make_unique<Ctl>();
        controller->SetType(controllerType);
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

    long Execute() override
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

    long Execute() override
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
        if (!CommandFactoryContainerC::Instance()->RegisterFactory(id, this)) {
            SYS_PANIC("command id %ld taken: a second factory stays unregistered", id, 0);
        }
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
          class Tester = DefaultExecuteTesterC, long controllerType = 0>
class ControllerCommandFactoryC : public RegisteredCommandFactoryC<id, type> {
public:
    ControllerCommandFactoryC() : RegisteredCommandFactoryC<id, type>(listTok, menuTok, applId) {}

    UTL::CommandI* CreateCommandObject() override
    {
        return new (std::nothrow) ControllerCommandC<Ctl, id, Tester, controllerType>(static_cast<long>(applId));
    }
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
    bool StartsApplication() const override { return true; }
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
};

} // namespace ABL
