// The launcher's main-window logic without the window: the startup, the
// patch worker's thread, the confirm and exit buttons, the close rules and
// the clean-up. The Windows dialog and tolmark-launch forward their events
// here; all calls except the worker's own come from the window thread.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "app/flow/run/run_context.h"

namespace flow {

// The close message another program may send: WM_USER + 5 with wParam 10.
inline constexpr unsigned kCloseMessage = 0x0405;
inline constexpr unsigned kCloseMessageParam = 10;
// How long the exit button waits for a stopped worker.
inline constexpr unsigned kStopWaitMilliseconds = 1000;

class Launcher {
 public:
  Launcher(LauncherView& view, LauncherSystem& system, LauncherConfig& config, PatchEnginePort& engine);
  ~Launcher();
  Launcher(const Launcher&) = delete;
  Launcher& operator=(const Launcher&) = delete;

  // The startup sequence, when the window is created.
  void Start();
  // Button 1027 in notice mode: leave the notice page and start patching.
  void ConfirmNotice();
  // "Repair game files" in the window's menu: a repair run where no worker
  // has started yet (the window waits in notice mode). False, doing
  // nothing, while a worker runs, once one has run, or while the run ends.
  bool StartRepair();
  // Whether StartRepair would start one now (the menu entry is greyed otherwise).
  bool CanStartRepair() const;
  // Button 1029: asks, then stops the worker or closes.
  void PressExit();
  // Button 1008: starts the client and closes.
  void PressRun();
  // WM_USER + 5: with wParam 10 the launcher closes. Returns the message result (0).
  long OnCloseMessage(unsigned long wparam);
  // WM_CLOSE: true when the window may now be destroyed (the clean-up has run).
  bool OnClose(const std::function<void()>& while_waiting = {});
  // Frees the run-time data; waits for a running worker first (calling
  // `while_waiting` now and then, so a window can keep serving its messages).
  void Cleanup(const std::function<void()>& while_waiting = {});

  LauncherContext& context() { return ctx_; }
  Outcome outcome() const { return ctx_.outcome(); }

 private:
  void StartWorker();
  void LeaveNoticeMode();
  void WorkerMain();
  bool WaitForWorkerEnd(unsigned milliseconds);
  void JoinWorker(const std::function<void()>& while_waiting);

  LauncherContext ctx_;
  std::thread worker_;
  std::mutex worker_mutex_;
  std::condition_variable worker_ended_;
  bool worker_done_ = false;
  bool cleaned_up_ = false;
};

}  // namespace flow
