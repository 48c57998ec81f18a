// The notice view: the browser control is created in its child window at
// its place and navigates (the request reaches a server); nothing hangs
// where no page can be drawn.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "ui/notice/notice_view.h"

namespace {

// One-request HTTP server on a free loopback port; remembers the request line.
class OnePageServer {
 public:
  OnePageServer() {
    // Winsock must be started before the first socket call. The destructor makes the matching
    // WSACleanup call last, after the listener is closed and the thread joined.
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
    m_listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Binding to loopback keeps the server unreachable from other machines. The port is left at
    // zero by the braces above, so the system picks a free one.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_listener, 4);
    // Reads back the port that bind chose; the test needs it to build the page's address.
    int length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    // Started last, once the socket is listening and the port is known, because Serve uses the
    // listener at once.
    m_thread = std::thread([this] { Serve(); });
  }
  ~OnePageServer() {
    ::closesocket(m_listener);  // ends a pending accept
    m_thread.join();
    ::WSACleanup();
  }
  OnePageServer(const OnePageServer&) = delete;
  OnePageServer& operator=(const OnePageServer&) = delete;

  int Port() const { return m_port; }
  bool Requested() const { return m_done.load(); }
  // The string is read only after m_done is seen true. Serve writes it before setting that flag,
  // so the two threads never touch it at the same time.
  std::string RequestLine() const { return Requested() ? m_requestLine : ""; }

 private:
  void Serve() {
    SOCKET peer = ::accept(m_listener, nullptr, nullptr);
    // Taken when the destructor closes the listener before any client came; m_done then stays
    // false.
    if (peer == INVALID_SOCKET) return;
    std::string request;
    char buffer[1024];
    int got = 0;
    // A request may arrive in several pieces, so reading goes on until the blank line that ends
    // the headers, or until recv reports a close (0) or an error (negative).
    while (request.find("\r\n\r\n") == std::string::npos && (got = ::recv(peer, buffer, sizeof buffer, 0)) > 0)
      request.append(buffer, static_cast<size_t>(got));
    // Without a line break find gives npos, and substr then keeps everything received.
    m_requestLine = request.substr(0, request.find("\r\n"));
    const char reply[] = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 23\r\n\r\n<html>notice.</html>\r\n";
    ::send(peer, reply, static_cast<int>(sizeof reply - 1), 0);
    ::closesocket(peer);
    // Set last: it publishes m_requestLine to the test thread.
    m_done.store(true);
  }

  SOCKET m_listener = INVALID_SOCKET;
  int m_port = 0;
  std::string m_requestLine;
  std::atomic<bool> m_done{false};
  std::thread m_thread;
};

// Keeps OLE initialised on the current thread for its own lifetime. OleUninitialize runs only when
// OleInitialize succeeded, so the calls stay balanced.
class OleThread {
 public:
  OleThread() { m_ok = SUCCEEDED(::OleInitialize(nullptr)); }
  ~OleThread() {
    if (m_ok) ::OleUninitialize();
  }
  OleThread(const OleThread&) = delete;
  OleThread& operator=(const OleThread&) = delete;

 private:
  bool m_ok = false;
};

// Runs the thread's message loop until `done` returns true or `ms` have passed. The browser
// control lives on this thread and needs its messages dispatched, so a plain sleep would stall the
// navigation.
void PumpFor(int ms, const std::function<bool()>& done) {
  DWORD start = ::GetTickCount();
  MSG msg;
  while (!done() && static_cast<int>(::GetTickCount() - start) < ms) {
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    ::Sleep(10);
  }
}

TEST(NoticeView, SitsAtItsPlaceAndItsRequestReachesTheServer) {
  // Declared first so that it is destroyed last, after the view and the server.
  OleThread ole;
  OnePageServer server;
  HWND host = ::CreateWindowExA(0, "STATIC", "notice host", WS_POPUP | WS_VISIBLE, 0, 0, 544, 430, nullptr, nullptr,
                                ::GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(host, nullptr);
  {
    CMyHtmlView view;
    // The rectangle holds edges, not sizes: 559 - 4 gives the width of 555 and 296 - 6 the height
    // of 290 checked below.
    ASSERT_TRUE(view.Create(host, RECT{4, 6, 559, 296}));
    view.Show(true);
    EXPECT_EQ(::GetDlgItem(host, CMyHtmlView::kPaneId), view.GetSafeHwnd());
    RECT place{};
    ::GetWindowRect(view.GetSafeHwnd(), &place);
    ::MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(place.left, 4);
    EXPECT_EQ(place.top, 6);
    EXPECT_EQ(place.right - place.left, 555);
    EXPECT_EQ(place.bottom - place.top, 290);
    ASSERT_TRUE(view.HasBrowser());
    std::string address = "http://127.0.0.1:" + std::to_string(server.Port()) + "/notice/index.html";
    EXPECT_TRUE(view.Navigate(address));
    PumpFor(15000, [&] { return server.Requested(); });
    EXPECT_EQ(server.RequestLine(), "GET /notice/index.html HTTP/1.1");
    // The condition is never true, so this pumps for the full 300 ms and lets the browser handle
    // the reply before the view is hidden.
    PumpFor(300, [] { return false; });
    view.Show(false);
    EXPECT_FALSE(::IsWindowVisible(view.GetSafeHwnd()));
  }
  // The inner scope has destroyed the view by now while the host still exists, so the lookup must
  // find no child.
  EXPECT_EQ(::GetDlgItem(host, CMyHtmlView::kPaneId), nullptr) << "the view's window goes with the view";
  ::DestroyWindow(host);
}

}  // namespace
