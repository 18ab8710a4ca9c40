// libloopbackbind.so: preloaded into a server that listens on every
// interface (RTKLIB's str2str binds its caster and server ports so), it
// puts each such listening socket on the loopback address instead, so that
// only this machine reaches it. Binds to a given address are left alone.
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace {

using BindT = int (*)(int, const sockaddr*, socklen_t);

BindT realBind()
{
    static const BindT next = reinterpret_cast<BindT>(::dlsym(RTLD_NEXT, "bind"));
    return next;
}

} // namespace

extern "C" int bind(int fd, const sockaddr* address, socklen_t length)
{
    const BindT next = realBind();
    if (next == nullptr) {
        return -1;
    }
    if (address != nullptr && address->sa_family == AF_INET && length >= sizeof(sockaddr_in)) {
        sockaddr_in local;
        std::memcpy(&local, address, sizeof local);
        if (local.sin_addr.s_addr == htonl(INADDR_ANY)) {
            local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            return next(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local);
        }
    } else if (address != nullptr && address->sa_family == AF_INET6 && length >= sizeof(sockaddr_in6)) {
        sockaddr_in6 local;
        std::memcpy(&local, address, sizeof local);
        if (std::memcmp(&local.sin6_addr, &in6addr_any, sizeof local.sin6_addr) == 0) {
            local.sin6_addr = in6addr_loopback;
            return next(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local);
        }
    }
    return next(fd, address, length);
}
