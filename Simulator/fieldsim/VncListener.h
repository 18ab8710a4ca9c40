#pragma once
// The window library's VNC platform serves the screen without a password
// and listens on every interface, with no setting for the address. The
// host puts its listening socket on the loopback address instead, unless
// the platform's parameters name another address ("addr=", e.g.
// QT_QPA_PLATFORM=vnc:addr=0.0.0.0 for every interface), so that only this
// machine can watch and type unless the user chooses otherwise.
#include <QString>

class CVncListener {
public:
    static constexpr const char* DEFAULT_ADDRESS = "127.0.0.1";
    static constexpr unsigned short DEFAULT_PORT = 5900;

    // The address and port that `platformSpec` (QT_QPA_PLATFORM's form,
    // "vnc:param=value:...") asks for; the defaults where it names none.
    struct WantedT {
        QString address;
        unsigned short port = DEFAULT_PORT;
    };
    static WantedT wanted(const QString& platformSpec);

    // On the VNC platform, lets the platform open its listening socket and
    // moves it to the wanted address (IPv4). False, with the reason, when
    // the socket is not found or cannot listen there; the window must not
    // then be served. True at once on any other platform.
    [[nodiscard]] static bool restrict(QString& reason);
};
