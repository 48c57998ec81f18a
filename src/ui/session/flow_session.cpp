#include "ui/session/flow_session.h"

#include "app/flow/patch/download_limit.h"
#include "app/web_links.h"
#include "patch/delivery/rate_text.h"
#include "ui/window/limit_dialog.h"
#include "ui/window/resource_ids.h"

class LauncherSession::Busy {
 public:
  explicit Busy(LauncherSession& session) : m_session(session) { ++m_session.m_busy; }
  ~Busy() {
    if (--m_session.m_busy > 0 || !m_session.m_closePending) return;
    m_session.m_closePending = false;
    ::PostMessageA(m_session.m_window.GetSafeHwnd(), WM_CLOSE, 0, 0);
  }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  LauncherSession& m_session;
};

LauncherSession::LauncherSession(CZeruVoroz_TolmarkDlg& window, std::string programPath, std::string commandLine,
                                 std::string applicationName)
    : m_window(window),
      m_view(window),
      m_system(std::move(programPath), std::move(commandLine), std::move(applicationName)),
      m_runtime(std::make_unique<flow::LauncherRuntime>(m_view, m_system)) {
  Attach();
}

// The runtime goes first: it stops and waits for the worker, which uses the view.
LauncherSession::~LauncherSession() {
  m_window.SetStartupHook(nullptr);
  m_window.SetCommandHandler(nullptr);
  m_window.SetRepairHandler(nullptr);
  m_window.SetRepairAvailability(nullptr);
  m_window.SetLimitHandler(nullptr);
  m_window.SetLimitAvailability(nullptr);
  m_window.SetCloseGuard(nullptr);
  m_window.SetCloseMessageHandler(nullptr);
  m_window.SetPanelClock(nullptr, nullptr);
  m_runtime.reset();
  m_view.DestroyNoticePage();
}

void LauncherSession::Attach() {
  m_window.SetStartupHook([this](CZeruVoroz_TolmarkDlg&) { OnStartup(); });
  m_window.SetCommandHandler([this](int id) { OnButton(id); });
  m_window.SetRepairHandler([this] { OnRepairMenu(); });
  m_window.SetRepairAvailability([this] { return RepairAvailable(); });
  m_window.SetLimitHandler([this] { OnLimitMenu(); });
  m_window.SetLimitAvailability([this] { return LimitAvailable(); });
  m_window.SetCloseGuard([this] { return MayClose(); });
  m_window.SetCloseMessageHandler([this](WPARAM wp) { OnCloseMessage(wp); });
  // The panel's clock reads the flow's clock, which the download step took
  // its start from; the step is over when the worker has ended.
  m_window.SetPanelClock([this] { return m_system.TickCount(); },
                         [this] { return m_runtime->launcher().context().flags.worker_running.load(); });
}

void LauncherSession::OnStartup() {
  Busy busy(*this);
  m_startupRan = true;
  m_runtime->launcher().Start();
}

void LauncherSession::OnButton(int id) {
  Busy busy(*this);
  flow::Launcher& launcher = m_runtime->launcher();
  switch (id) {
    case IDC_START:
      launcher.PressRun();
      break;
    case IDC_WEB3:
      launcher.ConfirmNotice();
      break;
    case IDC_EXIT:
      launcher.PressExit();
      break;
    case IDC_PARTNER:
    case IDC_WEB1:
    case IDC_WEB2:
    case IDC_WEB4:
      OpenWebPage(id);
      break;
    default:
      break;
  }
}

// "Repair game files" from the system menu. Not while a handler of ours is
// on the stack (the startup, or a question it has open): the startup
// decides first whether a worker runs; the launcher refuses the rest.
bool LauncherSession::RepairAvailable() {
  return m_startupRan && m_busy == 0 && m_runtime->launcher().CanStartRepair();
}

void LauncherSession::OnRepairMenu() {
  if (!RepairAvailable()) return;
  Busy busy(*this);
  m_runtime->launcher().StartRepair();
}

// "Download speed limit..." from the system menu, before a patch or while it
// runs: the client folder is the current folder once the startup has run,
// and a new value holds at once for the running transfers. Not while a
// handler of ours is on the stack (a question of the startup is open).
bool LauncherSession::LimitAvailable() const { return m_startupRan && m_busy == 0; }

void LauncherSession::OnLimitMenu() {
  if (!LimitAvailable()) return;
  Busy busy(*this);
  delivery::Pace& pace = m_runtime->launcher().context().delivery.pace();
  CLimitDlg dialog(delivery::FormatRate(pace.Rate()),
                   [&pace](const std::string& text) { return flow::EnterLimit(text, flow::kLimitFile, pace); });
  dialog.DoModal(m_window.GetSafeHwnd());
}

// The page numbers are read from the selected service at the moment of the click.
void LauncherSession::OpenWebPage(int id) {
  app::OpenWebLink(id, m_runtime->launcher().context().service);
}

void LauncherSession::OnCloseMessage(WPARAM wp) {
  Busy busy(*this);
  m_runtime->launcher().OnCloseMessage(static_cast<unsigned long>(wp));
}

// WM_CLOSE. Before the startup ran (the background could not be made) the
// window's own flag decides. While a handler of ours is still on the stack
// the close is put off until it returns, and open questions are ended with
// their negative answer so that it returns.
bool LauncherSession::MayClose() {
  if (!m_startupRan) return true;
  if (m_busy > 0) {
    m_closePending = true;
    m_window.SuppressMessageBoxes();
    EndOpenQuestions();
    return false;
  }
  if (!m_runtime->launcher().context().flags.exit_permitted.load()) return false;
  // A worker still running is stopped and waited for: a question it has
  // open is ended, and it is served while it sends to this window.
  m_window.SuppressMessageBoxes();
  EndOpenQuestions();
  bool closing = m_runtime->launcher().OnClose([] {
    MSG msg;
    ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  });
  if (closing) m_view.DestroyNoticePage();
  return closing;
}

// Message boxes say No (or Cancel, or OK) and the region dialog its Exit.
void LauncherSession::EndOpenQuestions() const {
  struct Search {
    HWND owner;
    DWORD process;
  } search{m_window.GetSafeHwnd(), ::GetCurrentProcessId()};
  ::EnumWindows(
      [](HWND hwnd, LPARAM param) -> BOOL {
        const auto* s = reinterpret_cast<const Search*>(param);
        DWORD process = 0;
        ::GetWindowThreadProcessId(hwnd, &process);
        char name[16] = {};
        ::GetClassNameA(hwnd, name, sizeof name);
        if (process != s->process || ::GetWindow(hwnd, GW_OWNER) != s->owner || lstrcmpA(name, "#32770") != 0)
          return TRUE;
        int answer = IDCANCEL;
        if (::GetDlgItem(hwnd, IDC_REGION_EXIT)) answer = IDC_REGION_EXIT;
        else if (::GetDlgItem(hwnd, IDNO)) answer = IDNO;
        else if (!::GetDlgItem(hwnd, IDCANCEL) && ::GetDlgItem(hwnd, IDOK)) answer = IDOK;
        ::PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
}
