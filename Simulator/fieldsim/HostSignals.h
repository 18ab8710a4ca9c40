#pragma once
// The host's answer to the signals a Linux user sends: SIGINT (Ctrl+C in the
// terminal), SIGTERM (logout, kill, a service manager) and SIGHUP (the
// terminal went away) each ask for the switch-off the OFF key performs.
//
// The handler only writes the signal's number to a pipe; the UI thread reads
// it and calls `onSignal` with it. A second signal, while the switch-off of
// the first still runs, ends the program at once with that signal's default
// action. One instance at a time; the previous actions come back when it goes.
#include <QObject>

#include <functional>
#include <iterator>
#include <signal.h>

class QSocketNotifier;

class CHostSignals : public QObject {
    Q_OBJECT
public:
    static constexpr int SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

    // Throws std::runtime_error with the reason when the pipe or a handler
    // cannot be set up, or when another instance exists.
    explicit CHostSignals(std::function<void(int)> onSignal, QObject* parent = nullptr);
    ~CHostSignals() override;

private:
    void readSignals();

    std::function<void(int)> m_onSignal;
    int m_pipe[2] = {-1, -1};
    QSocketNotifier* m_notifier = nullptr;
    struct sigaction m_previous[std::size(SIGNALS)] = {};
};
