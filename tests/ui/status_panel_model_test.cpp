// The status panel's figures driven by the delivery ledger's snapshots, as
// the engine sends them after every block: every case runs a download
// through a real ledger and hands the panel each snapshot, checking after
// each step that no figure passes its total or turns negative, that the
// files counter reaches its total exactly when the ledger's last file is
// done, and that the elapsed time runs until then, also when no block
// comes (the panel's clock), and stays from then on.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "patch/delivery/ledger.h"
#include "ui/model/status_panel_model.h"

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;
constexpr std::uint64_t kGiB = 1024 * kMiB;
// Ticks lie across the wrap of the 32-bit tick count.
constexpr std::uint32_t kStartTick = 0xFFFFF000u;

enum class Kind {
  kBegin,    // the file's transfer begins (again)
  kReach,    // a block: the file's transfer is at `bytes`
  kFinish,   // the file is delivered
  kPlan,     // the file is planned anew with `bytes` (its build from chunks is known)
  kOlder,    // a transfer on another thread hands in the snapshot before the newest
  kExtract,  // the extraction reports `bytes` of the file, whose size is 1000
  kTick,     // only the panel's clock: no block came
  kEnd,      // the step ends without every file done
};

struct Op {
  Kind kind;
  int file;
  std::uint64_t bytes;
  std::uint32_t second;  // since the step's start
};

Op Begin(int f, std::uint32_t s) { return {Kind::kBegin, f, 0, s}; }
Op Reach(int f, std::uint64_t b, std::uint32_t s) { return {Kind::kReach, f, b, s}; }
Op Finish(int f, std::uint32_t s) { return {Kind::kFinish, f, 0, s}; }
Op Plan(int f, std::uint64_t b, std::uint32_t s) { return {Kind::kPlan, f, b, s}; }
Op Older(std::uint32_t s) { return {Kind::kOlder, 0, 0, s}; }
Op Extract(int f, std::uint64_t b, std::uint32_t s) { return {Kind::kExtract, f, b, s}; }
Op Tick(std::uint32_t s) { return {Kind::kTick, 0, 0, s}; }
Op End(std::uint32_t s) { return {Kind::kEnd, 0, 0, s}; }

struct File {
  const char* name;
  std::uint64_t planned;  // what the ledger expects the transfer to bring
};

struct Case {
  const char* what;
  std::vector<File> files;
  std::vector<Op> ops;
  // Shown at the end.
  const char* filesText;
  const char* bytesText;
  const char* line;
  const char* elapsed;
};

struct Fraction {
  long long done = -1, total = -1;
};

// "[a / b]" of the files and bytes fields.
Fraction Parse(const std::string& text) {
  Fraction f;
  if (std::sscanf(text.c_str(), "[%lld / %lld]", &f.done, &f.total) != 2) f.done = f.total = -1;
  return f;
}

std::string Elapsed(std::uint32_t second) { return ui::FormatElapsed(second); }

class Download {
 public:
  explicit Download(const Case& c) : c_(c) {
    std::uint64_t total = 0;
    for (const File& f : c.files) total += f.planned;
    panel_.AddTotalDownloadBytes(total);
    panel_.StartDownload(static_cast<std::int32_t>(c.files.size()), kStartTick);
    ledger_.Start();
    for (const File& f : c.files) ledger_.Plan(&f, f.planned);
  }

  void Step(const Op& op) {
    std::uint32_t now = kStartTick + op.second * 1000u;
    const File* file = op.file < static_cast<int>(c_.files.size()) ? &c_.files[op.file] : nullptr;
    switch (op.kind) {
      case Kind::kBegin: ledger_.Begin(file, file->name, file->planned); break;
      case Kind::kReach: ledger_.Reach(file, op.bytes); break;
      case Kind::kFinish: ledger_.Finish(file); break;
      case Kind::kPlan: ledger_.Plan(file, op.bytes); break;
      default: break;
    }
    if (op.kind == Kind::kBegin || op.kind == Kind::kReach || op.kind == Kind::kFinish || op.kind == Kind::kPlan) {
      sent_.push_back(ledger_.Read());
      Shown(panel_.Delivery(sent_.back(), now));
    } else if (op.kind == Kind::kOlder) {
      ASSERT_GE(sent_.size(), 2u);
      // The ledger numbers its snapshots, so an older one is passed over
      // whatever it holds. Unnumbered (made elsewhere), one of the same
      // files but another byte total (a file planned anew in between)
      // cannot be told from a newer one: it is shown, whole, until the next block.
      const delivery::Snapshot& older = sent_[sent_.size() - 2];
      Shown(panel_.Delivery(older, now));
      delivery::Snapshot unnumbered = older, newest = sent_.back();
      unnumbered.sequence = newest.sequence = 0;
      ui::StatusPanelModel alone;
      alone.StartDownload(newest.files_total, 0);
      alone.Delivery(newest, now);
      const bool taken = older.files_done == newest.files_done && older.bytes_total != newest.bytes_total;
      EXPECT_EQ(alone.Delivery(unnumbered, now).bytesText == panel_.Delivery(newest, now).bytesText, !taken)
          << Where(op);
    } else if (op.kind == Kind::kExtract) {
      ui::FileProgressView view = panel_.Report(file->name, static_cast<std::int64_t>(op.bytes), 1000, now);
      EXPECT_EQ(view.line, std::string(file->name) + " [" + std::to_string(op.bytes) + "/1000]") << Where(op);
      EXPECT_FALSE(view.showStatusLine);
      Shown(view);
    } else if (op.kind == Kind::kTick) {
      ui::StepFigures figures;
      bool running = panel_.Tick(now, &figures);
      EXPECT_EQ(running, ClockShouldRun()) << Where(op);
      if (running) Figures(figures.filesText, figures.bytesText, figures.elapsedText);
    } else if (op.kind == Kind::kEnd) {
      ended_ = true;
      panel_.StopClock();
      ui::StepFigures figures;
      EXPECT_FALSE(panel_.Tick(now, &figures)) << Where(op);
    }
    Check(op);
  }

  const ui::FileProgressView& last() const { return last_; }

 private:
  bool ClockShouldRun() const { return !ended_ && !finishedAt_; }

  std::string Where(const Op& op) const {
    return std::string(c_.what) + ", op " + std::to_string(&op - c_.ops.data()) + " at second " +
           std::to_string(op.second);
  }

  void Shown(const ui::FileProgressView& view) {
    last_ = view;
    Figures(view.filesText, view.bytesText, view.elapsedText);
  }

  void Figures(const std::string& files, const std::string& bytes, const std::string& elapsed) {
    files_ = files;
    bytes_ = bytes;
    elapsed_ = elapsed;
  }

  void Check(const Op& op) {
    delivery::Snapshot truth = expected_ ? *expected_ : ledger_.Read();
    expected_ = nullptr;
    Fraction files = Parse(files_), bytes = Parse(bytes_);
    EXPECT_EQ(files.done, truth.files_done) << Where(op) << ": the newest figures are shown, " << files_;
    EXPECT_EQ(static_cast<std::uint64_t>(bytes.done), truth.bytes_done) << Where(op) << ": " << bytes_;
    EXPECT_EQ(files.total, truth.files_total) << Where(op) << ": " << files_;
    EXPECT_GE(files.done, 0) << Where(op) << ": " << files_;
    EXPECT_LE(files.done, files.total) << Where(op) << ": " << files_;
    EXPECT_EQ(files.done == files.total, truth.Finished()) << Where(op) << ": " << files_;
    EXPECT_GE(bytes.done, 0) << Where(op) << ": " << bytes_;
    EXPECT_LE(bytes.done, bytes.total) << Where(op) << ": " << bytes_;
    EXPECT_EQ(static_cast<std::uint64_t>(bytes.total), truth.bytes_total) << Where(op);
    EXPECT_EQ((last_.line + last_.bytesText).find('-'), std::string::npos) << Where(op) << ": " << last_.line;
    if (truth.Finished() && !finishedAt_) finishedAt_ = op.second + 1;  // kept one past, so second 0 counts
    if (ended_) return;
    std::uint32_t clock = finishedAt_ ? finishedAt_ - 1 : op.second;
    EXPECT_EQ(elapsed_, Elapsed(clock)) << Where(op);
  }

  const Case& c_;
  delivery::Ledger ledger_;
  ui::StatusPanelModel panel_;
  std::vector<delivery::Snapshot> sent_;
  ui::FileProgressView last_;
  std::string files_, bytes_, elapsed_;
  const delivery::Snapshot* expected_ = nullptr;  // shown instead of the ledger's newest
  std::uint32_t finishedAt_ = 0;
  bool ended_ = false;
};

TEST(StatusPanelModel, FiguresFollowTheLedgerThroughEveryKindOfDownload) {
  const std::vector<Case> cases = {
      {"four transfers: small files done long before the big one",
       {{"big.dat", 24 * kMiB}, {"a.dat", 1000}, {"b.dat", 2000}, {"c.dat", 3000}, {"d.dat", 500}, {"e.dat", 700}},
       {Begin(0, 0), Begin(1, 0), Begin(2, 0), Begin(3, 0), Reach(0, 64 * 1024, 0), Reach(1, 1000, 0),
        Finish(1, 0), Begin(4, 1), Reach(2, 2000, 1), Extract(1, 400, 1), Reach(0, kMiB, 1), Finish(2, 1),
        Reach(3, 3000, 2), Finish(3, 2), Older(2), Begin(5, 2), Finish(4, 3), Finish(5, 3), Older(3),
        Reach(0, 2 * kMiB, 5), Tick(6), Tick(30), Tick(59), Reach(0, 24 * kMiB, 60), Finish(0, 60),
        Older(60), Tick(61), Tick(90)},
       "[6 / 6]", "[25173024 / 25173024]", "e.dat [700/700]", " 0: 1: 0"},
      {"a file that starts over after a failure counts once",
       {{"a.dat", 10000}, {"b.dat", 5000}},
       {Begin(0, 0), Reach(0, 6000, 1), Begin(0, 2), Reach(0, 3000, 2), Begin(1, 2), Reach(1, 5000, 3),
        Finish(1, 3), Reach(0, 9000, 4), Begin(0, 5), Reach(0, 10000, 6), Finish(0, 6), Finish(0, 7), Tick(8)},
       "[2 / 2]", "[15000 / 15000]", "a.dat [10000/10000]", " 0: 0: 6"},
      {"a file built from chunks brings less than its archive, planned so while others arrive, and may "
       "report past it",
       {{"pak.dat", 3 * kMiB}, {"a.dat", 1000}, {"b.dat", 2000}},
       {Begin(1, 0), Reach(1, 600, 0), Plan(0, 70000, 1), Older(1), Finish(1, 1), Begin(2, 1), Reach(2, 500, 1),
        Begin(0, 1), Reach(0, 40000, 2), Reach(0, 90000, 3), Tick(4), Finish(2, 4), Finish(0, 5)},
       "[3 / 3]", "[73000 / 73000]", "pak.dat [70000/70000]", " 0: 0: 5"},
      {"a file that fails for good is never done; the clock stops with the step",
       {{"a.dat", 1000}, {"b.dat", 8000}, {"c.dat", 1000}},
       {Begin(0, 0), Finish(0, 0), Begin(1, 1), Reach(1, 4000, 2), Begin(1, 3), Begin(2, 3), Finish(2, 3),
        Tick(9), End(10), Tick(20)},
       "[2 / 3]", "[6000 / 10000]", "c.dat [1000/1000]", nullptr},
      {"a file whose size the server did not give grows the total as it comes",
       {{"a.dat", 0}, {"b.dat", 1000}},
       {Begin(0, 0), Reach(0, 5000, 1), Reach(0, 9000, 2), Older(2), Begin(1, 2), Finish(1, 3), Reach(0, 10000, 3),
        Finish(0, 4)},
       "[2 / 2]", "[11000 / 11000]", "b.dat [1000/1000]", " 0: 0: 4"},
      {"totals past 2 and 4 GiB stay positive",
       {{"big.pak", 3 * kGiB}, {"huge.pak", 5 * kGiB + 123}},
       {Begin(0, 0), Begin(1, 0), Reach(0, 2 * kGiB + 1, 10), Reach(1, 4 * kGiB + 7, 20), Tick(25),
        Reach(0, 3 * kGiB, 30), Finish(0, 30), Reach(1, 5 * kGiB + 123, 40), Finish(1, 40)},
       "[2 / 2]", "[8589934715 / 8589934715]", "huge.pak [5368709243/5368709243]", " 0: 0:40"},
  };
  for (const Case& c : cases) {
    Download run(c);
    for (const Op& op : c.ops) run.Step(op);
    EXPECT_EQ(run.last().filesText, c.filesText) << c.what;
    EXPECT_EQ(run.last().bytesText, c.bytesText) << c.what;
    EXPECT_EQ(run.last().line, c.line) << c.what;
    if (c.elapsed) {
      EXPECT_EQ(run.last().elapsedText, c.elapsed) << c.what;
    }
  }
}

// While the big file of the first case is still arriving, the panel says so.
TEST(StatusPanelModel, TheNewestFileIsShownWithItsOwnFigures) {
  delivery::Ledger ledger;
  ui::StatusPanelModel panel;
  int a = 0, b = 0;
  ledger.Start();
  ledger.Plan(&a, 3 * kGiB);
  ledger.Plan(&b, 2000);
  panel.StartDownload(2, 0);
  ledger.Begin(&a, "big.pak", 3 * kGiB);
  ledger.Reach(&a, 2 * kGiB + 512);
  ui::FileProgressView view = panel.Delivery(ledger.Read(), 1000);
  EXPECT_EQ(view.line, "big.pak [2147484160/3221225472]");
  EXPECT_EQ(view.percent, 66);
  EXPECT_EQ(view.percentText, "66");
  EXPECT_TRUE(view.showStatusLine) << "a transfer's block shows the downloading text";
  ledger.Begin(&b, "b.dat", 2000);
  view = panel.Delivery(ledger.Read(), 1000);
  EXPECT_EQ(view.line, "b.dat [0/2000]");
  EXPECT_TRUE(view.repaint) << "a file starting at 0 erases the bar";
  ledger.Reach(&a, 3 * kGiB - 1);
  view = panel.Delivery(ledger.Read(), 1000);
  EXPECT_EQ(view.line, "b.dat [0/2000]") << "another transfer's block leaves the newest file shown";
  EXPECT_FALSE(view.repaint) << "nor erases the bar again";
  EXPECT_EQ(view.bytesText, "[3221225471 / 3221227472]");
}

// Before the first block the step shows what it is to fetch; the clock
// does not run for a step with nothing to fetch.
TEST(StatusPanelModel, StartShowsTheTotalsAndAnEmptyStepHasNoClock) {
  ui::StatusPanelModel panel;
  panel.AddTotalDownloadBytes(9000);
  panel.StartDownload(3, 100);
  ui::FileProgressView view = panel.Report("a.zip", 512, 2048, 65100);
  EXPECT_EQ(view.filesText, "[0 / 3]");
  EXPECT_EQ(view.bytesText, "[0 / 9000]");
  EXPECT_EQ(view.elapsedText, " 0: 1: 5");
  panel.StartDownload(0, 100);
  ui::StepFigures figures;
  EXPECT_FALSE(panel.Tick(5000, &figures));
}

}  // namespace
