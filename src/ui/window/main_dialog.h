// The launcher's main window: a frameless dialog skinned with bitmap 154,
// its controls placed in pixels over the picture. The public operations
// below are what the launcher's flow needs; they may be called from the
// patch worker thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <atomic>
#include <string>

#include "ui/controls/color_list_box.h"
#include "ui/controls/memory_dc.h"
#include "ui/controls/my_button.h"
#include "ui/controls/my_progress_ctrl.h"
#include "ui/framework/dialog.h"
#include "ui/framework/win_app.h"
#include "ui/model/status_panel_model.h"
#include "ui/window/resource_ids.h"

// What the loaded settings decide about the look of the window.
struct ServiceLook {
  int nation = 0;       // telephone country code: picks the font's character set
  int serverGroup = 0;  // nonzero: the exit button takes the wide place
  // Button words of 1027, 1026, 1025, 1028: bit 0 shows, bit 1 enables.
  unsigned buttonWords[4] = {0, 0, 0, 0};
};

class CZeruVoroz_TolmarkDlg : public CDialog {
 public:
  static constexpr UINT kCloseMessage = WM_USER + 5;
  static constexpr WPARAM kCloseRequest = 10;
  static constexpr char kRepairMenuText[] = "Repair game files";
  static constexpr char kLimitMenuText[] = "Download speed limit...";
  // A registered message: wParam is a panel field (0 to 5); the answer is a
  // global atom holding the text the field was last painted with (0 when
  // empty), which the asker reads and deletes. The figures are painted, not
  // controls, so this is how a program outside reads them back.
  static constexpr char kPanelTextMessage[] = "Tolmark.PanelText";
  static constexpr UINT_PTR kPanelClockTimer = 1;
  using StartupHook = std::function<void(CZeruVoroz_TolmarkDlg&)>;

  CZeruVoroz_TolmarkDlg();
  ~CZeruVoroz_TolmarkDlg() override;

  // Runs where the startup sequence belongs, after the window's own set-up
  // and layout steps; without one, the settings-free defaults are applied.
  void SetStartupHook(StartupHook hook) { m_startupHook = std::move(hook); }
  // Called by the close handler after the window is gone (the application
  // deletes the window object there).
  void SetClosedHandler(std::function<void()> handler) { m_closedHandler = std::move(handler); }
  // Decides whether a WM_CLOSE really closes (the launcher's close rules);
  // without one the exit-permitted flag alone decides.
  void SetCloseGuard(std::function<bool()> guard) { m_closeGuard = std::move(guard); }
  // Receives the close message WM_USER + 5 with its wParam; without one,
  // wParam 10 requests the close directly.
  void SetCloseMessageHandler(std::function<void(WPARAM)> handler) { m_closeMessageHandler = std::move(handler); }
  // Receives the clicks of the start, partner, web and exit buttons.
  void SetCommandHandler(std::function<void(int id)> handler) { m_commandHandler = std::move(handler); }
  // Receives "Repair game files" from the system menu; without one the entry does nothing.
  void SetRepairHandler(std::function<void()> handler) { m_repairHandler = std::move(handler); }
  // Asked as the system menu opens: false greys the entry. Without one it stays enabled.
  void SetRepairAvailability(std::function<bool()> available) { m_repairAvailable = std::move(available); }
  // Receives "Download speed limit..." from the system menu, and is asked
  // as the menu opens whether it is available; the same rules as the repair's.
  void SetLimitHandler(std::function<void()> handler) { m_limitHandler = std::move(handler); }
  void SetLimitAvailability(std::function<bool()> available) { m_limitAvailable = std::move(available); }

  // --- operations for the launcher's flow (any thread) ---
  int ShowOwnedMessageBox(const char* text, const char* caption, unsigned flags);
  // Once the window is closing on request from outside, questions are no
  // longer put: every later box returns its negative answer at once.
  void SuppressMessageBoxes() { m_suppressBoxes.store(true); }
  void ShowStatusText(int index, const char* text);
  // The text a field (0 to 5) was last painted with.
  std::string PanelText(int index);
  // Paints a file's own progress (the extraction's, the installation's);
  // returns the figures it painted.
  ui::FileProgressView ShowFileProgress(const char* name, std::int64_t done, std::int64_t total,
                                        std::uint32_t nowTick);
  // Paints the delivery ledger's figures after a block of any transfer.
  ui::FileProgressView ShowDelivery(const delivery::Snapshot& progress, std::uint32_t nowTick);
  // The download step begins: its files, and its start on the clock below.
  // The panel's clock repaints the elapsed time every second from then
  // until the last file is done or the step is no longer going.
  void StartDownload(std::int32_t files, std::uint32_t startTick);
  // The clock the start tick is read from (the system's tick count by
  // default), and whether the download step may still be going (the patch
  // worker runs); without one it goes until its last file is done.
  void SetPanelClock(std::function<std::uint32_t()> now, std::function<bool()> stepGoing);
  void AddTotalDownloadBytes(std::uint64_t bytes);
  int AddNoticeLine(const char* text, DWORD_PTR color);
  void ShowControl(int id, bool show);
  void EnableControl(int id, bool enable);
  void SetControlText(int id, const char* text);
  void SetProgressPercent(int percent);
  void InvalidateAll();
  // Sets the exit-permitted flag and posts WM_CLOSE.
  void RequestClose();
  bool IsExitPermitted() const { return m_exitPermitted.load(); }

  // --- skin steps that follow the settings (window thread) ---
  void ApplyServiceLook(const ServiceLook& look);
  void SetupStartButton();
  void FillStatusPatches();
  const CMemoryDC* Background() const { return m_background.get(); }

  // Controls, for the flow's set-up and for tests.
  CMyProgressCtrl& Progress() { return m_progress; }
  CColorListBox& NoticeList() { return m_noticeList; }
  CMyButton& Button(int id);
  HFONT ButtonFont() const { return m_buttonFont.GetSafeHandle(); }

  bool PreTranslateMessage(MSG* msg) override;

 protected:
  void DoDataExchange() override;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

 private:
  // Runs `work` on the window's thread (directly when already there).
  void OnWindowThread(const std::function<void()>& work);
  void SetupWindow();
  bool CreateBackground();
  void LayoutBeforeSettings();
  void PlaceTexts();
  void ApplyDefaultLook();
  void SetupWebButton(CMyButton& button, unsigned word, const RECT& place, int captionText, int tipText);
  void PlaceExitButton(int serverGroup);
  void CreateButtonFont(int nation);
  bool OnCtlColor(HDC hdc, HWND control, LRESULT& result);
  void PaintMinimised();
  void OnClose();
  // Serialises the painting of progress reports, so the figures painted
  // last are the newest. The window's thread never waits for it: a
  // transfer holding it may be waiting for that thread.
  std::unique_lock<std::mutex> PaintTurn();
  void PaintProgress(const ui::FileProgressView& view);
  void OnPanelClock();
  LRESULT AnswerPanelText(int index);

  std::unique_ptr<CMemoryDC> m_background;
  int m_backgroundWidth = 0;
  int m_backgroundHeight = 0;
  CFont m_buttonFont;
  HICON m_icon = nullptr;
  CMyProgressCtrl m_progress;
  CMyButton m_startButton;
  CMyButton m_partnerButton;
  CMyButton m_webButtons[4];  // 1025, 1026, 1027, 1028
  CMyButton m_exitButton;
  CColorListBox m_noticeList;
  CButton m_serverButtons[3];
  CScrollBar m_scrollBar;
  CStatic m_versionLabel;
  CStatic m_labels[6];  // 1030 to 1035

  std::mutex m_countersMutex;
  ui::StatusPanelModel m_panel;
  std::function<std::uint32_t()> m_clockNow;
  std::function<bool()> m_stepGoing;
  std::mutex m_paintMutex;
  std::mutex m_textsMutex;
  std::string m_panelTexts[ui::kPanelFieldCount];
  std::atomic<bool> m_exitPermitted{false};
  std::atomic<bool> m_suppressBoxes{false};
  DWORD m_threadId = 0;
  StartupHook m_startupHook;
  std::function<void()> m_closedHandler;
  std::function<bool()> m_closeGuard;
  std::function<void(WPARAM)> m_closeMessageHandler;
  std::function<void(int id)> m_commandHandler;
  std::function<void()> m_repairHandler;
  std::function<bool()> m_repairAvailable;
  std::function<void()> m_limitHandler;
  std::function<bool()> m_limitAvailable;
};
