#pragma once
// Menu entries and icons run commands; a command may bring a tester that
// says whether it may run now.
//
// Decisions of this library:
// - CommandI(commandType, commandId, applicationId): the three values the
//   factories construct it with (all 0 until SetCommandType and
//   SetCommandId give the real ones).
// - Execute's answer belongs to each command (0 for success in most).
// - CanExecute asks the command's tester when it has one (quietly when the
//   caller wants no messages is the tester's business) and answers true
//   when it has none. Whoever runs a command asks CanExecute once before
//   Execute (the desktop for icons and soft keys, the framework's command
//   container); Execute does not ask again.
// - CreateExecuteTester hands out a new tester the caller owns, or nothing.
// - CommandListingI describes the running commands for the toolkit's count
//   of running commands of a type: GetCommandTypes(id) answers the type
//   bits of a command (TYPE_MEASUREMENT, 64, among them).
#include <memory>

namespace UTL {

class ExecuteTesterI {
public:
    virtual ~ExecuteTesterI() = default;

    virtual bool CanExecute() = 0;

    void SetCommandId(long id) { m_commandId = id; }
    long GetCommandId() const { return m_commandId; }
    // Menus probe testers silently: a refusing tester then shows nothing.
    void SetMessagesDisabled(bool disabled) { m_messagesDisabled = disabled; }
    bool MessagesDisabled() const { return m_messagesDisabled; }

private:
    long m_commandId = 0;
    bool m_messagesDisabled = false;
};

class CommandI {
public:
    enum CommandTypeT : long { TYPE_PLAIN = 0, TYPE_CONTROLLER = 1, TYPE_APPLICATION = 2, TYPE_FUNCTION = 3 };

    explicit CommandI(long commandType = 0, long commandId = 0, long applicationId = 0)
        : m_commandType(commandType), m_commandId(commandId), m_applicationId(applicationId)
    {
    }
    virtual ~CommandI() = default;

    virtual long Execute() = 0;
    virtual bool CanExecute();
    virtual std::unique_ptr<ExecuteTesterI> CreateExecuteTester() { return nullptr; }

    void SetCommandType(long type) { m_commandType = type; }
    long GetCommandType() const { return m_commandType; }
    void SetCommandId(long id) { m_commandId = id; }
    long GetCommandId() const { return m_commandId; }
    long GetApplicationId() const { return m_applicationId; }

private:
    long m_commandType;
    long m_commandId;
    long m_applicationId;
};

inline bool CommandI::CanExecute()
{
    const std::unique_ptr<ExecuteTesterI> tester = CreateExecuteTester();
    return !tester || tester->CanExecute();
}

class CommandListingI {
public:
    using CommandTypeT = unsigned long;
    static constexpr CommandTypeT TYPE_MEASUREMENT = 64;

    virtual ~CommandListingI() = default;
    virtual CommandTypeT GetCommandTypes(long commandId) const = 0;
};

} // namespace UTL
