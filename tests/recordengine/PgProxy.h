// A socket proxy between the engine and the test server, for faults of the network at chosen
// moments: it listens on a Unix socket in a folder of its own (host=<folder> port=5432) and passes
// each connection on to the server. A test may hold what either side sends (kept, to be released
// later), cut the engine's side of the connections while the server's side stays open, and make
// new connections go unanswered. One thread passes the bytes; every call is safe from any thread.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

class TPgProxy {
 public:
  // Target: the server's socket file.
  explicit TPgProxy(const std::string& Target) : FTarget(Target) {
    std::string Pattern = (std::filesystem::temp_directory_path() / "qf_proxy_XXXXXX").string();
    if (mkdtemp(Pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for the proxy");
    FFolder = Pattern;
    FListen = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un A = Address(FFolder + "/.s.PGSQL.5432");
    if (bind(FListen, reinterpret_cast<sockaddr*>(&A), sizeof A) != 0 || listen(FListen, 16) != 0)
      throw std::runtime_error("the proxy cannot listen in " + FFolder);
    if (pipe2(FWake, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("no pipe for the proxy");
    FThread = std::thread([this] { Run(); });
  }
  ~TPgProxy() {
    {
      std::lock_guard Hold(FLock);
      FStop = true;
    }
    Wake();
    FThread.join();
    for (TLink& L : FLinks) {
      if (L.Client >= 0) close(L.Client);
      if (L.Server >= 0) close(L.Server);
    }
    close(FListen);
    close(FWake[0]);
    close(FWake[1]);
    std::error_code Ec;
    std::filesystem::remove_all(FFolder, Ec);
  }

  const std::string& Folder() const { return FFolder; }

  // The connections open now keep what the engine sends (Up) or what the server sends (Down).
  void Hold(bool Up, bool Down) {
    std::lock_guard Hold(FLock);
    for (TLink& L : FLinks) {
      L.HoldUp = L.HoldUp || Up;
      L.HoldDown = L.HoldDown || Down;
    }
  }
  // Bytes the engine sent that are being held.
  size_t HeldUp() const {
    std::lock_guard Hold(FLock);
    size_t N = 0;
    for (const TLink& L : FLinks) N += L.Up.size();
    return N;
  }
  // Closes the engine's side of the connections open now; the server's side stays open.
  void CutClients() {
    std::lock_guard Hold(FLock);
    for (TLink& L : FLinks)
      if (L.Client >= 0) {
        shutdown(L.Client, SHUT_RDWR);
        close(L.Client);
        L.Client = -1;
      }
  }
  // Hands what was held from the engine to the server, and passes everything from then on.
  void Release() {
    std::lock_guard Hold(FLock);
    for (TLink& L : FLinks) {
      if (L.Server >= 0 && !L.Up.empty()) Send(L.Server, L.Up);
      L.Up.clear();
      L.HoldUp = false;
    }
    Wake();
  }
  // New connections are taken but never answered (or, with false, passed again).
  void Unanswered(bool On) {
    std::lock_guard Hold(FLock);
    FUnanswered = On;
  }

 private:
  struct TLink {
    int Client = -1, Server = -1;
    bool HoldUp = false, HoldDown = false;
    std::string Up, Down;
  };

  static sockaddr_un Address(const std::string& Path) {
    sockaddr_un A{};
    A.sun_family = AF_UNIX;
    Path.copy(A.sun_path, sizeof A.sun_path - 1);
    return A;
  }
  static void Send(int Fd, const std::string& Bytes) {
    for (size_t At = 0; At < Bytes.size();) {
      const ssize_t N = send(Fd, Bytes.data() + At, Bytes.size() - At, MSG_NOSIGNAL);
      if (N <= 0) return;  // the other side is gone
      At += static_cast<size_t>(N);
    }
  }
  void Wake() {
    const char C = 1;
    [[maybe_unused]] const ssize_t N = write(FWake[1], &C, 1);
  }

  void Run() {
    for (;;) {
      std::vector<pollfd> Fds = {{FListen, POLLIN, 0}, {FWake[0], POLLIN, 0}};
      {
        std::lock_guard Hold(FLock);
        if (FStop) return;
        for (const TLink& L : FLinks) {
          Fds.push_back({L.Client, POLLIN, 0});  // a negative descriptor is skipped by poll
          Fds.push_back({L.Server, POLLIN, 0});
        }
      }
      if (poll(Fds.data(), Fds.size(), -1) < 0) continue;
      std::lock_guard Hold(FLock);
      if (FStop) return;
      if (Fds[1].revents) {
        char Drain[64];
        while (read(FWake[0], Drain, sizeof Drain) > 0) {
        }
      }
      if (Fds[0].revents) {
        TLink L;
        L.Client = accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (L.Client >= 0) {
          L.Server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
          sockaddr_un A = Address(FTarget);
          if (connect(L.Server, reinterpret_cast<sockaddr*>(&A), sizeof A) != 0) {
            close(L.Server);
            L.Server = -1;
          }
          L.HoldUp = L.HoldDown = FUnanswered;
          FLinks.push_back(L);
        }
      }
      // Links that were added above are looked at in the next round.
      const size_t Known = (Fds.size() - 2) / 2;
      for (size_t I = 0; I < Known && I < FLinks.size(); ++I) {
        TLink& L = FLinks[I];
        char Buffer[65536];
        if (L.Client >= 0 && Fds[2 + 2 * I].fd == L.Client && Fds[2 + 2 * I].revents) {
          const ssize_t N = read(L.Client, Buffer, sizeof Buffer);
          if (N <= 0) {
            close(L.Client);
            L.Client = -1;
            // The engine closed it: the server's side goes too, unless something is held for it.
            if (L.Server >= 0 && !L.HoldUp) {
              close(L.Server);
              L.Server = -1;
            }
          } else if (L.HoldUp) {
            L.Up.append(Buffer, static_cast<size_t>(N));
          } else if (L.Server >= 0) {
            Send(L.Server, std::string(Buffer, static_cast<size_t>(N)));
          }
        }
        if (L.Server >= 0 && Fds[3 + 2 * I].fd == L.Server && Fds[3 + 2 * I].revents) {
          const ssize_t N = read(L.Server, Buffer, sizeof Buffer);
          if (N <= 0) {
            close(L.Server);
            L.Server = -1;
            if (L.Client >= 0 && !L.HoldDown) {
              close(L.Client);
              L.Client = -1;
            }
          } else if (L.HoldDown) {
            L.Down.append(Buffer, static_cast<size_t>(N));
          } else if (L.Client >= 0) {
            Send(L.Client, std::string(Buffer, static_cast<size_t>(N)));
          }
        }
      }
    }
  }

  std::string FTarget, FFolder;
  int FListen = -1;
  int FWake[2] = {-1, -1};
  mutable std::mutex FLock;
  std::vector<TLink> FLinks;
  bool FUnanswered = false, FStop = false;
  std::thread FThread;
};
