#pragma once
// Socket helpers for the listeners. Every descriptor is non-blocking and close-on-exec.

#include <string>

namespace zem::sim {

// Listening TCP socket on host:port (port 0 = any free port); -1 with `error` set.
int listenTcp(const std::string &host, int port, std::string &error);
// "ADDRESS:PORT" the socket is bound to.
std::string localAddress(int fd);
std::string peerAddress(int fd);
// Listening Unix-domain stream socket; a stale socket file at `path` is replaced.
int listenUnix(const std::string &path, std::string &error);
// Accepts one connection as non-blocking; -1 when none is waiting.
int acceptClient(int listenFd);
bool setNonBlocking(int fd);

} // namespace zem::sim
