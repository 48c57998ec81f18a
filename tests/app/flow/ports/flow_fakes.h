// Recording stand-ins for the flow's view, system, settings and engine, and
// an event log that keeps the order of everything they were asked to do.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/flow/ports/patch_engine_port.h"
#include "app/flow/ports/settings_port.h"
#include "app/flow/ports/system_port.h"
#include "app/flow/ports/view_port.h"
#include "app/selected_service.h"
#include "platform/message_box.h"
#include "ui/model/status_panel_model.h"

namespace flowtest {

// One message box as the view was asked to show it. The flags carry the button choice in their low
// four bits, with icon and top-most bits above them, so tests compare the whole value.
struct Box {
  std::string text, caption;
  unsigned flags;
};

// One log is shared by the four fakes of a test, which puts the calls to view, system, settings
// and engine into a single order. Tests match whole strings such as "cfg:LoadSystemGts", so the
// spelling of an event is a contract: after a changed prefix, a check that an event is absent
// would still pass. Each method takes the mutex because worker threads add events while the test
// reads.
class EventLog {
 public:
  void Add(const std::string& e) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(e);
    // Wakes every WaitFor caller, and each one scans the list again for its own event.
    changed_.notify_all();
  }
  // Returns a copy, so a test can walk the events while a worker is still adding more.
  std::vector<std::string> Events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  // Position of the first event equal to `e`, or -1.
  int IndexOf(const std::string& e) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::size_t i = 0; i < events_.size(); ++i)
      if (events_[i] == e) return static_cast<int>(i);
    return -1;
  }
  int Count(const std::string& e) {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const auto& x : events_) n += x == e;
    return n;
  }
  // Returns at once if the event was logged before the call, since the condition is tested before
  // the first wait. Gives false when the event has not appeared after ms milliseconds.
  bool WaitFor(const std::string& e, int ms = 5000) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
      for (const auto& x : events_)
        if (x == e) return true;
      return false;
    });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
};

// Answers box requests from hooks, queued answers or defaults and logs the other window calls by
// name and argument. Hooks and answers are set before the run. The mutex covers the boxes, the
// answers and the progress panel, which are touched from more than one thread, so read the boxes
// through Boxes() while threads may be running.
class FakeView : public flow::LauncherView {
 public:
  explicit FakeView(EventLog& log) : log_(log) {}
  std::vector<Box> boxes;
  // Taken from the front, one per box that on_question did not answer. Once the queue is empty,
  // boxes get their default answer.
  std::deque<int> answers;
  std::function<int(const Box&)> on_question;  // answers Yes/No boxes when set
  std::function<void(const Box&)> on_box;      // runs while any other box is open
  std::function<void(const std::string& name)> on_progress;  // every progress report, first
  bool skin_ok = true;
  int region_answer = 0;
  std::vector<std::pair<std::string, unsigned>> notice_lines;
  std::map<int, std::string> control_texts;

  // The box is recorded and logged before a hook runs, so a hook already finds it in Boxes().
  // Hooks are called without the mutex held: they may block, or let another thread show a box,
  // without a deadlock. Only when no on_question answer applies does the queue decide.
  int ShowMessage(const std::string& text, const std::string& caption, unsigned flags) override {
    Box box{text, caption, flags};
    {
      std::lock_guard<std::mutex> lock(mutex_);
      boxes.push_back(box);
    }
    log_.Add("box:" + text);
    if ((flags & 0xF) == platform::kMbYesNo && on_question) return on_question(box);
    // Without an on_question hook, Yes/No boxes come through here too. This hook only observes;
    // the answer is still chosen below.
    if (on_box) on_box(box);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!answers.empty()) {
      int a = answers.front();
      answers.pop_front();
      return a;
    }
    // With nothing queued, a Yes/No box is answered No, so a test must ask for a Yes explicitly.
    return (flags & 0xF) == platform::kMbYesNo ? platform::kIdNo : platform::kIdOk;
  }
  std::vector<Box> Boxes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return boxes;
  }
  bool PrepareSkin() override { return skin_ok; }
  void ApplyServiceLook(const flow::SelectedService&) override { log_.Add("look"); }
  void LayoutButtons(const flow::SelectedService&) override { log_.Add("layout"); }
  void FillStatusPatches() override { log_.Add("patches"); }
  // The flag is written as 1 or 0, so hiding control 1019 is logged as "show:1019:0".
  void ShowControl(int id, bool show) override { log_.Add("show:" + std::to_string(id) + ":" + std::to_string(show)); }
  void EnableControl(int id, bool enable) override {
    log_.Add("enable:" + std::to_string(id) + ":" + std::to_string(enable));
  }
  void SetControlText(int id, const std::string& text) override { control_texts[id] = text; }
  void ShowStatusText(int field, const std::string& text) override {
    log_.Add("status" + std::to_string(field) + ":" + text);
  }
  // The progress figures as the window computes them, from the two ticks it is given.
  void ShowFileProgress(const std::string& name, std::int64_t done, std::int64_t total,
                        std::uint32_t now_tick) override {
    // Called before the lock is taken, so the hook may block or call Elapsed() without a deadlock.
    if (on_progress) on_progress(name);
    std::lock_guard<std::mutex> lock(mutex_);
    // The real panel model computes the figures, so Elapsed() returns the text the model produces,
    // not a copy of its rules kept here.
    ui::FileProgressView shown = panel_.Report(name.c_str(), done, total, now_tick);
    elapsed_.push_back(shown.elapsedText);
  }
  void StartDownloadCounters(std::int32_t files, std::uint32_t start_tick) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      panel_.StartDownload(files, start_tick);
    }
    // Logged after the panel has started, so a test that waits for this event finds the counters
    // already reset.
    log_.Add("counters:" + std::to_string(files));
  }
  // The elapsed-time field of every progress report, in order.
  std::vector<std::string> Elapsed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return elapsed_;
  }
  // Returns the running total including the bytes just added, not the amount passed in.
  std::uint64_t AddTotalDownloadBytes(std::uint64_t b) override { return total_ += b; }
  void AddNoticeLine(const std::string& line, std::uint32_t colour) override {
    notice_lines.emplace_back(line, colour);
  }
  void Invalidate() override {}
  int ChooseRegion(const std::vector<flow::RegionChoice>& regions, std::int32_t) override {
    log_.Add("region:" + std::to_string(regions.size()));
    return region_answer;
  }
  void ShowNoticePage(const std::string& address) override { log_.Add("notice:" + address); }
  void HideNoticePage() override { log_.Add("notice-hidden"); }
  void RequestClose() override { log_.Add("close"); }

 private:
  EventLog& log_;
  std::mutex mutex_;
  std::uint64_t total_ = 0;
  ui::StatusPanelModel panel_;
  std::vector<std::string> elapsed_;
};

// Stands in for the machine: folder, clock, named mutex and program starts are plain fields, so a
// test never changes the real working folder or launches anything.
class FakeSystem : public flow::LauncherSystem {
 public:
  explicit FakeSystem(EventLog& log) : log_(log) {}
  std::string program_path = "C:\\Games\\Tolmark\\run.exe";
  std::string command_line;
  std::string current = "C:\\start";
  bool mutex_existed = false;

  std::string ProgramPath() override { return program_path; }
  std::string CommandLine() override { return command_line; }
  std::string application_name = "run";
  std::string ApplicationName() override { return application_name; }
  std::string CurrentFolder() override { return current; }
  // The event keeps the folder as it was passed, while the stored folder loses one trailing
  // backslash. Setting "C:\Games\Tolmark\" logs it with the backslash, and CurrentFolder() then
  // returns "C:\Games\Tolmark". The size check keeps a lone backslash from becoming empty.
  bool SetCurrentFolder(const std::string& folder) override {
    log_.Add("cd:" + folder);
    std::string f = folder;
    if (f.size() > 1 && f.back() == '\\') f.pop_back();
    current = f;
    return true;
  }
  bool NamedMutexExisted(const std::string& name) override {
    log_.Add("mutex:" + name);
    return mutex_existed;
  }
  // Stands still until a test changes it; Sleep does not advance it. It is atomic because a test
  // may move it while a worker reads it.
  std::atomic<std::uint32_t> tick{1000};  // the clock, milliseconds
  std::function<void(unsigned)> on_sleep;  // called as a sleep begins

  std::uint32_t TickCount() override { return tick.load(); }
  // Returns without waiting for the requested time. Sleeps of zero are left out of the log, so a
  // loop that only yields does not fill it, and the yield gives the other threads a turn.
  void Sleep(unsigned ms) override {
    if (ms) log_.Add("sleep:" + std::to_string(ms));
    if (on_sleep) on_sleep(ms);
    std::this_thread::yield();
  }
  void OpenPage(const std::string& address) override { log_.Add("open:" + address); }
  void RecordInstallFolder(const flow::SelectedService&, std::uint32_t) override { log_.Add("registry"); }
  int RewriteServiceFile(flow::SelectedService& s, const std::string&, bool) override {
    log_.Add("rewrite:" + std::to_string(s.service_type));
    return 1;
  }
  // Logged before the result is returned, so counting "launch" counts attempts, including those
  // that client_starts makes fail.
  bool StartGameClient(flow::SelectedService&, const flow::LaunchRequest&) override {
    log_.Add("launch");
    return client_starts;
  }
  bool client_starts = true;
  bool StartLauncher(const std::string& program) override {
    log_.Add("restart:" + program);
    return launcher_starts;
  }
  bool launcher_starts = true;

 private:
  EventLog& log_;
};

// Each load step is logged and then answered from results, so a test makes one step fail by
// setting its name to 0 and leaves the others alone.
class FakeConfig : public flow::LauncherConfig {
 public:
  explicit FakeConfig(EventLog& log) : log_(log) {}
  std::map<std::string, int> results;  // step name -> result, 1 when absent
  // Version 101 lies between the oldest, 100, and the latest, 102, that FakeEngine reports by
  // default, so an unchanged fixture is a client that needs a patch.
  std::int32_t group = 0, nation = 82, type = 1001, version = 101;
  std::uint32_t sv = 0;
  std::vector<flow::RegionChoice> services{{"Region A", 1001, "10.0.0.1"}, {"Region B", 101, "10.0.0.2"}};

  void CreateStore() override { log_.Add("cfg:CreateStore"); }
  void DestroyStore() override { log_.Add("cfg:DestroyStore"); }
  int LoadSystemGts() override { return Step("LoadSystemGts"); }
  int LoadErrorTexts() override { return Step("LoadErrorTexts"); }
  int ReadNationFile() override { return Step("ReadNationFile"); }
  int LoadSystemGcs() override { return Step("LoadSystemGcs"); }
  int SelectSettings() override { return Step("SelectSettings"); }
  int ReadVersionFile() override { return Step("ReadVersionFile"); }
  int LoadRunTexts() override { return Step("LoadRunTexts"); }
  int BuildServiceList() override { return Step("BuildServiceList"); }
  // The level becomes part of the step name, so results["CheckOptionFile1"] = 1 accepts that level
  // and no other.
  int CheckOptionFile(flow::AccessLevel level) override {
    return Step("CheckOptionFile" + std::to_string(static_cast<int>(level)));
  }
  // Gives back the key behind a marker, so a test can see which text was asked for without loading
  // any text file.
  std::string FormatTextMessage(const char* key) override { return std::string("FMT:") + key; }
  std::int32_t ServerGroup() override { return group; }
  std::int32_t Nation() override { return nation; }
  std::int32_t ServiceType() override { return type; }
  std::int32_t ClientVersion() override { return version; }
  std::uint32_t SVSetting() override { return sv; }
  std::string ReturnPageAddress() override { return "http://return.example/"; }
  std::string ServiceLanguageName() override { return "English"; }
  std::string Vsip() override { return "10.0.0.9"; }
  std::string Svsip() override { return "10.0.0.8"; }
  std::vector<flow::RegionChoice> Services() override { return services; }
  std::string FirstServiceInstallItem() override { return services.empty() ? "" : "InstallPath"; }
  int FindService(std::int32_t, std::int32_t, flow::SelectedService& s) override {
    int r = Step("FindService");
    // The address is filled in only on success; after a failure the service is left as it came.
    if (r) s.version_server_address = "10.0.0.1";
    return r;
  }

 private:
  int Step(const std::string& name) {
    log_.Add("cfg:" + name);
    auto it = results.find(name);
    // The rfind call with position 0 tests for a prefix. Option file checks default to 0, not
    // accepted, while the other steps default to 1, so a test has to opt in to administrator
    // options.
    return it == results.end() ? (name.rfind("CheckOptionFile", 0) == 0 ? 0 : 1) : it->second;
  }
  EventLog& log_;
};

// Scripts the patch engine. Most calls go through Step, which runs the hook, logs the call with
// its arguments and looks up a result; version queries and patch downloads also have queues of
// their own for results that change from call to call.
class FakeEngine : public flow::PatchEnginePort {
 public:
  explicit FakeEngine(EventLog& log) : log_(log) {}
  struct Query {
    int result;
    std::int32_t latest, oldest;
  };
  // With two entries the first query gets the first and all later ones the second. An empty queue
  // answers success with latest 102 and oldest 100.
  std::deque<Query> queries;  // consumed per query; the last one repeats
  std::vector<std::int32_t> versions{100, 101, 102};
  // Keyed by the step name without its arguments, so "DownloadSmallFile" set to 0 fails that call
  // for every address.
  std::map<std::string, int> results;
  std::deque<int> download_results;  // per DownloadPatchFile call, 1 when empty
  std::vector<flow::DownloadItem> downloads{{"\\Online\\", "A.ZIP"}, {"\\", "b.zip"}};
  // Must end with a separator, because the file name is appended directly. While it is empty no
  // file is written.
  std::string temporary_folder;  // where readme.txt is written
  std::string readme = "Version 1.02\n";
  std::function<void(const std::string&)> on_step;  // called as each step starts
  bool can_repair = false;

  // Logs directly instead of through Step, so on_step is not called and results has no effect
  // here. Both versions are written even when the scripted result is 0.
  int QueryVersions(std::int32_t& latest, std::int32_t& oldest) override {
    log_.Add("eng:QueryVersions");
    Query q = queries.empty() ? Query{1, 102, 100} : queries.front();
    if (queries.size() > 1) queries.pop_front();
    latest = q.latest;
    oldest = q.oldest;
    return q.result;
  }
  std::string NoticeBase() override { return "http://h/notice"; }
  std::string FileListBase() override { return "http://h/lists"; }
  std::string FileBase() override { return "http://h/files"; }
  std::vector<std::int32_t> ServerVersions() override { return versions; }
  int SetContext() override { return Step("SetContext"); }
  int DownloadSmallFile(const std::string& address, const std::string& name) override {
    int r = Step("DownloadSmallFile:" + address);
    // The file appears only when the download is scripted to succeed, so a failed download leaves
    // nothing new to read.
    if (r && name == "readme.txt" && !temporary_folder.empty()) {
      if (std::FILE* f = std::fopen((temporary_folder + name).c_str(), "wb")) {
        std::fputs(readme.c_str(), f);
        std::fclose(f);
      }
    }
    return r;
  }
  int ApplyDeleteList() override { return Step("ApplyDeleteList"); }
  int DownLoadPatchFileListInfo(const std::string& base, const std::vector<std::int32_t>& v) override {
    std::string list;
    for (auto x : v) list += " " + std::to_string(x);
    return Step("DownLoadPatchFileListInfo:" + base + list);
  }
  int ParseVersionInfoText(std::int32_t version) override {
    return Step("ParseVersionInfoText:" + std::to_string(version));
  }
  int CompareNecessaryFileList(const std::string& base) override { return Step("CompareNecessaryFileList:" + base); }
  int MakeResultList_NecessaryFile() override { return Step("MakeResultList_NecessaryFile"); }
  int FindNecessaryDownloadFile() override { return Step("FindNecessaryDownloadFile"); }
  std::vector<flow::DownloadItem> DownloadList() override { return downloads; }
  int DownloadPatchFile(const std::string& address, const std::string& name, std::size_t) override {
    int r = Step("DownloadPatchFile:" + address + "|" + name);
    // Step has returned by now, so its hook runs without this lock and can hold one download while
    // others go on. A queued result replaces the one from results, and the lock lets each
    // concurrent call take its own entry.
    std::lock_guard<std::mutex> lock(mutex_);
    if (!download_results.empty()) {
      r = download_results.front();
      download_results.pop_front();
    }
    return r;
  }
  int UncompressDownloadFile() override { return Step("UncompressDownloadFile"); }
  int InstallExtractedFiles() override { return Step("InstallExtractedFiles"); }
  int DeleteListedFiles() override { return Step("DeleteListedFiles"); }
  int CopyVersion() override { return Step("CopyVersion"); }
  std::string replaced_launcher;
  std::string ReplacedLauncher() override { return replaced_launcher; }
  void DeleteUnnecessaryDirectory(const std::string& folder) override { Step("DeleteUnnecessaryDirectory:" + folder); }
  void ReleaseLists() override { log_.Add("eng:ReleaseLists"); }
  bool CanRepair() override { return can_repair; }
  int FetchListIfPresent(const std::string& base, std::int32_t version) override {
    return Step("FetchListIfPresent:" + base + " " + std::to_string(version));
  }

 private:
  int Step(const std::string& name) {
    if (on_step) on_step(name);
    log_.Add("eng:" + name);
    std::string key = name.substr(0, name.find(':'));
    auto it = results.find(key);
    return it == results.end() ? 1 : it->second;
  }
  EventLog& log_;
  std::mutex mutex_;
};

}  // namespace flowtest
