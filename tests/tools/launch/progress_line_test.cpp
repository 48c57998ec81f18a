/*
 * Checks how transfer figures become text, from single helpers up to the model that decides when
 * to print. The first tests feed hand-made snapshots to the formatting functions and the rate
 * meter. The later ones call Begin once per step and then Update with snapshots and millisecond
 * ticks, comparing the returned text: a terminal model rewrites one line in place, a log model
 * adds a line per finished file, and both close with a summary. Ticks are passed in rather than
 * read from a clock, so every time and speed expected here can be worked out by hand.
 */
#include "progress_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "patch/delivery/ledger.h"

namespace launchtool {
namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

// The file name and its size may be left out, as many cases depend only on the step's totals.
delivery::Snapshot Figures(std::int32_t files_done, std::int32_t files_total, std::uint64_t bytes_done,
                           std::uint64_t bytes_total, const std::string& file = "", std::uint64_t file_total = 0) {
  delivery::Snapshot s;
  s.files_done = files_done;
  s.files_total = files_total;
  s.bytes_done = bytes_done;
  s.bytes_total = bytes_total;
  s.file = file;
  s.file_total = file_total;
  return s;
}

// getline drops the line ends, and a final newline adds no empty entry, so the result compares
// directly with a list of expected lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// True when every byte sequence of `text` is a whole UTF-8 character.
bool IsUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    // Without the cast a byte above 0x7F could be negative where char is signed, and the
    // comparisons and shifts below would go wrong.
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte's top bits give the character's length: 0xED >> 4 is 14, so three bytes. A
    // continuation byte in the lead's place matches nothing and gives 0.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // The second condition catches a character cut off by the end of the text, which is what a
    // careless shortening would leave.
    if (n == 0 || i + n > text.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return false;
    i += n;
  }
  return true;
}

TEST(ProgressText, FiguresInHumanUnitsAndClockTimes) {
  const struct {
    std::uint64_t bytes;
    const char* text;
  } sizes[] = {{0, "0 B"},           {999, "999 B"},         {1000, "1.0 KiB"},
               {1536, "1.5 KiB"},    {1048575, "1.0 MiB"},   {32 * kMiB + kMiB / 10, "32.1 MiB"},
               {5 * 1024 * kMiB, "5.0 GiB"}};
  // The unit changes at 1000, not 1024, so the number stays short: 1000 bytes are 0.98 KiB and
  // show as 1.0 KiB, and 1048575 bytes show as 1.0 MiB rather than 1024.0 KiB.
  for (const auto& c : sizes) EXPECT_EQ(HumanBytes(c.bytes), c.text) << c.bytes;
  const struct {
    std::int64_t seconds;
    const char* text;
  } times[] = {{-1, "--:--"}, {0, "0:00"}, {8, "0:08"}, {754, "12:34"}, {3723, "1:02:03"}};
  // A negative count stands for an unknown time. Hours appear only when there are some: 754 is 12
  // * 60 + 34, and 3723 is 3600 + 2 * 60 + 3.
  for (const auto& c : times) EXPECT_EQ(ClockText(c.seconds), c.text) << c.seconds;
}

TEST(ProgressText, PercentOfTheStepIsFlooredAndNeverPast100) {
  const struct {
    delivery::Snapshot figures;
    int percent;
  } cases[] = {
      {Figures(0, 0, 0, 0), 0},
      {Figures(0, 4, 50, 200), 25},
      {Figures(3, 4, 199, 200), 99},  // 100 % only when all of it is there
      {Figures(4, 4, 200, 200), 100},
      {Figures(4, 4, 300, 200), 100},  // a figure past its total
      {Figures(1, 2, 0, 0), 50},       // no byte planned: by files
      {Figures(3, 2, 0, 0), 100},
  };
  // 199 of 200 bytes is 99.5 and must show as 99. Without planned bytes the files decide, 1 of 2
  // giving 50, and a count past its total stops at 100.
  for (const auto& c : cases) EXPECT_EQ(StepPercent(c.figures), c.percent) << c.figures.bytes_done;
}

TEST(ProgressText, FitTailCutsBehindAsciiBytesOnly) {
  const struct {
    std::string text;
    std::size_t width;
    std::string fitted;
  } cases[] = {
      {"data/big.dat", 12, "data/big.dat"},
      {"data/big.dat", 10, "...big.dat"},
      {"data/big.dat", 3, ""},
      // UTF-8: the cut moves on to the next ASCII byte's end.
      {"d/\xED\x95\x9C\xEA\xB8\x80.dat", 12, "d/\xED\x95\x9C\xEA\xB8\x80.dat"},
      {"d/\xED\x95\x9C\xEA\xB8\x80.dat", 11, "...dat"},
      {"\xED\x95\x9C/\xEA\xB8\x80.dat", 10, "...\xEA\xB8\x80.dat"},
      // The Korean code page: no name is cut between a lead and a trail byte.
      {"d/\xC7\xD1\xB1\xDB.dat", 9, "...dat"},
      {"\xC7\xD1\xC7\xD1/\xB1\xDB.dat", 10, "...\xB1\xDB.dat"},
      {"\xC7\xD1\xB1\xDB", 3, ""},
      {"\xC7\xD1\xB1\xDB\xC7\xD1", 5, ""},
  };
  for (const auto& c : cases) {
    // The three dots count towards the width: at 10 they leave seven bytes, "big.dat". In the
    // twelve-byte UTF-8 name at width 11, the eight-byte tail would start inside a character, so
    // the cut moves on past the dot and leaves "...dat". Where no ASCII byte offers a cut, the
    // result is empty, not bare dots.
    std::string fitted = FitTail(c.text, c.width);
    EXPECT_EQ(fitted, c.fitted) << c.text << " in " << c.width;
    EXPECT_LE(fitted.size(), c.width);
  }
}

TEST(ProgressText, TerminalLineHasPercentBytesSpeedTimeLeftAndFile) {
  const auto half = Figures(1, 4, 16 * kMiB, 32 * kMiB, "data/big.dat", 8 * kMiB);
  const struct {
    delivery::Snapshot figures;
    double rate;
    std::size_t width;
    std::string line;
  } cases[] = {
      {half, 2.0 * kMiB, 79, "download:  50%  16.0 MiB / 32.0 MiB  2.0 MiB/s  0:08 left  data/big.dat"},
      // Nothing arrives: no speed and no time can be told.
      {half, 0, 79, "download:  50%  16.0 MiB / 32.0 MiB  --/s  --:-- left  data/big.dat"},
      {Figures(0, 4, 0, 32 * kMiB, "a.dat"), 1.5 * 1024, 79,
       "download:   0%  0 B / 32.0 MiB  1.5 KiB/s  6:04:06 left  a.dat"},
      {half, 2.0 * kMiB, 66, "download:  50%  16.0 MiB / 32.0 MiB  2.0 MiB/s  0:08 left  ....dat"},
      {half, 2.0 * kMiB, 62, "download:  50%  16.0 MiB / 32.0 MiB  2.0 MiB/s  0:08 left"},
      {half, 2.0 * kMiB, 30, "download:  50%  16.0 MiB / 32."},
      {Figures(4, 4, 33 * kMiB, 32 * kMiB), 1.0 * kMiB, 79,
       "download: 100%  32.0 MiB / 32.0 MiB  1.0 MiB/s  0:00 left"},
  };
  for (const auto& c : cases) {
    // The time left is rounded up: 32 MiB at 1.5 KiB/s take 21845.3 seconds, shown as 6:04:06. The
    // figures of the half-done case fill 57 columns, so with two spaces a width of 66 leaves seven
    // for the name; 62 leaves three, too few, and the name goes with its spaces. At width 30 the
    // figures themselves are cut.
    EXPECT_EQ(TerminalLine(c.figures, c.rate, c.width), c.line) << c.width;
    EXPECT_LE(TerminalLine(c.figures, c.rate, c.width).size(), c.width);
  }
}

TEST(ProgressText, FileAndSummaryLines) {
  // The count told is the second argument, not the snapshot's files_done, which is 2 here; this
  // lets a caller tell files one by one when several ended together.
  EXPECT_EQ(FileDoneLine(Figures(2, 4, 8 * kMiB, 32 * kMiB, "data/big2.dat", 1536), 1),
            "download: 1 of 4 files done, 8.0 MiB of 32.0 MiB (25%)");
  EXPECT_EQ(FileDoneLine(Figures(1, 1, 0, 0, "a.dat"), 1), "download: 1 of 1 files done, 0 B of 0 B (100%)");
  // The second argument is the step's length in milliseconds: 32 MiB in 8000 give 4.0 MiB/s. With
  // no bytes and no time, the speed is left out.
  EXPECT_EQ(SummaryLine(Figures(4, 4, 32 * kMiB, 32 * kMiB), 8000), "download: 4 files, 32.0 MiB in 0:08 (4.0 MiB/s)");
  EXPECT_EQ(SummaryLine(Figures(1, 1, 0, 0), 0), "download: 1 file, 0 B in 0:00");
}

TEST(RateMeter, RecentRateOverTheWindow) {
  RateMeter meter;
  meter.Add(1000, 0);
  meter.Add(1300, 300 * 1024);
  // The two figures lie only 300 ms apart, too short a span for a speed worth showing.
  EXPECT_EQ(meter.BytesPerSecond(), 0) << "under half a second of figures";
  std::uint64_t bytes = 300 * 1024;
  std::uint32_t tick = 1300;
  // Ten seconds at 1 MiB/s in blocks of 64 KiB ...
  for (; tick < 11000; tick += 62) meter.Add(tick, bytes += 64 * 1024);
  // 65536 bytes every 62 ms are about 1.01 MiB/s; the tolerance of 0.05 MiB/s allows for where the
  // window's edge falls between two blocks.
  EXPECT_NEAR(meter.BytesPerSecond(), 64.0 * 1024 * 1000 / 62, 0.05 * kMiB);
  // ... then twice as fast: after one window the old pace is forgotten.
  for (std::uint32_t end = tick + RateMeter::kWindowMs + 300; tick < end; tick += 31) meter.Add(tick, bytes += 64 * 1024);
  // Half the interval doubles the rate; samples from the slower stretch still in the window would
  // pull the result below the tolerance.
  EXPECT_NEAR(meter.BytesPerSecond(), 64.0 * 1024 * 1000 / 31, 0.05 * kMiB);
  // A transfer that stalls for a whole window has no speed.
  for (std::uint32_t end = tick + RateMeter::kWindowMs + 300; tick < end; tick += 100) meter.Add(tick, bytes);
  EXPECT_EQ(meter.BytesPerSecond(), 0);
}

TEST(ProgressModelTerminal, RewritesOneLineAFewTimesASecondAndEndsWithTheSummary) {
  ProgressModel model(ProgressModel::Output::kTerminal, 80);
  // The start lies 256 ms before the 32-bit wrap, so the tick at t0 + 1100 is 844, smaller than
  // the start. Elapsed times come out right only as unsigned differences.
  model.Begin(0xFFFFFF00u);  // the tick count wraps during the step
  const std::uint32_t t0 = 0xFFFFFF00u;
  std::string first = model.Update(Figures(0, 2, 1 * kMiB, 4 * kMiB, "data/file-one.dat", 2 * kMiB), t0 + 100);
  EXPECT_EQ(first, "\rdownload:  25%  1.0 MiB / 4.0 MiB  --/s  --:-- left  data/file-one.dat");
  EXPECT_EQ(model.Update(Figures(0, 2, 2 * kMiB, 4 * kMiB, "b"), t0 + 200), "") << "within a quarter second";
  // A shorter line clears what the longer one left.
  std::string second = model.Update(Figures(1, 2, 3 * kMiB, 4 * kMiB, "b", 2 * kMiB), t0 + 1100);
  // From the first figures to these, 2 MiB came in 1000 ms, hence 2.0 MiB/s; the 1 MiB left needs
  // half a second, rounded up to 0:01.
  const std::string figures = "\rdownload:  75%  3.0 MiB / 4.0 MiB  2.0 MiB/s  0:01 left  b";
  // The carriage return only moves the cursor back, so the 12 characters by which the first line
  // was longer must be overwritten with spaces.
  EXPECT_EQ(second, figures + std::string(first.size() - figures.size(), ' '));
  EXPECT_EQ(second.find('\n'), std::string::npos);
  // Only 100 ms after the last drawing, yet the finished step must be shown at once. The summary's
  // speed is that of the whole step, 4 MiB in 1.2 seconds, not the recent rate.
  std::string last = model.Update(Figures(2, 2, 4 * kMiB, 4 * kMiB, "b", 2 * kMiB), t0 + 1200);
  const std::string summary = "\rdownload: 2 files, 4.0 MiB in 0:01 (3.3 MiB/s)";
  // The padding reaches as far as the visible text of the line before, not over the blanks that
  // followed it. The newline ends the live line for good.
  EXPECT_EQ(last, summary + std::string(figures.size() - summary.size(), ' ') + "\n");
  EXPECT_EQ(model.Update(Figures(2, 2, 4 * kMiB, 4 * kMiB, "b", 2 * kMiB), t0 + 2000), "") << "told once";
  EXPECT_EQ(model.Interrupt(), "") << "no live line after the summary";
}

TEST(ProgressModelTerminal, OtherOutputClearsTheLiveLineAndTheNextFiguresDrawItAgain) {
  ProgressModel model(ProgressModel::Output::kTerminal, 60);
  model.Begin(0);
  std::string drawn = model.Update(Figures(0, 1, 10, 100, "data/a-file-with-a-name-too-long-for-the-line.dat"), 10);
  EXPECT_LE(drawn.size(), 1u + 59u) << "the last column stays free";
  // The size less one leaves out the leading carriage return; the closing one puts the cursor back
  // at the first column for the other output.
  EXPECT_EQ(model.Interrupt(), "\r" + std::string(drawn.size() - 1, ' ') + "\r");
  EXPECT_EQ(model.Interrupt(), "");
  // Drawn at once, not a quarter second later, and with nothing to clear.
  EXPECT_EQ(model.Update(Figures(0, 1, 20, 100, "x"), 20), "\rdownload:  20%  20 B / 100 B  --/s  --:-- left  x");
}

TEST(ProgressModelTerminal, NeverPast100AndNoTimeLeftWhileNothingArrives) {
  ProgressModel model(ProgressModel::Output::kTerminal, 200);
  model.Begin(0);
  std::vector<std::string> drawn;
  // Steps of 300 ms exceed the quarter second between drawings, so the 27 updates are not held
  // back by it and the count of at least 20 below can be met.
  for (std::uint32_t tick = 0; tick <= 8000; tick += 300) {
    // Stuck at 99 % with figures that never move, then past the total.
    auto figures = tick < 7000 ? Figures(3, 4, 990, 1000, "stuck.dat") : Figures(3, 4, 1200, 1000, "stuck.dat");
    std::string text = model.Update(figures, tick);
    if (text.empty()) continue;
    drawn.push_back(text);
    if (tick < 7000) {
      EXPECT_NE(text.find("  --/s  --:-- left"), std::string::npos) << text;
    }
    // 1200 bytes would read as 1.2 KiB, so finding that text would mean the figure was not held to
    // its total of 1000.
    EXPECT_EQ(text.find("1.2 KiB"), std::string::npos) << text;
  }
  ASSERT_GE(drawn.size(), 20u);
  EXPECT_NE(drawn.front().find(" 99%"), std::string::npos) << drawn.front();
  EXPECT_NE(drawn.back().find("100%"), std::string::npos) << drawn.back();
}

// Four transfers at once through the real ledger: blocks of every file
// interleave, one file starts over on another mirror, one is reused whole.
// The log gets one line per file as it is done and one summary, never a
// line per block.
TEST(ProgressModelLog, FourTransfersGiveALinePerFileAndASummary) {
  delivery::Ledger ledger;
  ledger.Start();
  const char* names[] = {"data/big1.dat", "data/big2.dat", "data/big3.dat", "data/big4.dat", "data/big5.dat",
                         "data/kept.dat"};
  int keys[6];
  // The ledger is given the address of each element as the file's key; the integers are never set
  // or read. The six files make 24 MiB planned.
  for (int& k : keys) ledger.Plan(&k, 4 * kMiB);
  auto begin = [&](int f) { ledger.Begin(&keys[f], names[f], 4 * kMiB); };
  ProgressModel model(ProgressModel::Output::kLog, 80);
  model.Begin(5000);
  std::string out;
  std::uint32_t tick = 5000;
  // Each report comes 7 ms after the last, far closer than a terminal line would be redrawn, so
  // the log's lines must depend on finished files and not on time.
  auto show = [&] { out += model.Update(ledger.Read(), tick += 7); };
  // Finished without ever beginning, the file still counts in full: 4 of 24 MiB, 16 percent, in
  // the first line expected.
  ledger.Finish(&keys[5]);  // already on the disk
  show();
  for (int f = 0; f < 4; ++f) {
    begin(f);
    show();
  }
  for (std::uint64_t at = 64 * 1024; at <= 4 * kMiB; at += 64 * 1024) {
    for (int f = 0; f < 4; ++f) {
      // Reach takes the position in the file, not an increment, so the second file's next block
      // after its restart brings it level with the others again.
      ledger.Reach(&keys[f], at);
      show();
    }
    if (at == kMiB) {  // the second file starts over elsewhere
      begin(1);
      ledger.Reach(&keys[1], 0);
      show();
    }
  }
  // All bytes of these four are already counted, so finishing them raises only the file count; the
  // figures stay at 20 MiB, the kept file's 4 and these 16.
  for (int f = 0; f < 4; ++f) {
    ledger.Finish(&keys[f]);
    show();
  }
  begin(4);
  show();
  ledger.Reach(&keys[4], 2 * kMiB);
  show();
  ledger.Finish(&keys[4]);
  // show adds 7 before it reports, so the last figures arrive at tick 17000, exactly 12 seconds
  // after Begin; 24 MiB in that time are 2.0 MiB/s.
  tick = 5000 + 12000 - 7;
  show();
  // A repeated report of the finished step must add neither a file line nor a second summary.
  show();
  EXPECT_EQ(Lines(out), (std::vector<std::string>{
                            "download: 1 of 6 files done, 4.0 MiB of 24.0 MiB (16%)",
                            "download: 2 of 6 files done, 20.0 MiB of 24.0 MiB (83%)",
                            "download: 3 of 6 files done, 20.0 MiB of 24.0 MiB (83%)",
                            "download: 4 of 6 files done, 20.0 MiB of 24.0 MiB (83%)",
                            "download: 5 of 6 files done, 20.0 MiB of 24.0 MiB (83%)",
                            "download: 6 of 6 files done, 24.0 MiB of 24.0 MiB (100%)",
                            "download: 6 files, 24.0 MiB in 0:12 (2.0 MiB/s)",
                        }));
  EXPECT_EQ(out.find('\r'), std::string::npos);
}

TEST(ProgressModelLog, ANewStepIsToldAgain) {
  ProgressModel model(ProgressModel::Output::kLog, 80);
  model.Begin(0);
  std::string out = model.Update(Figures(0, 1, 0, 10, "a.dat", 10), 1);
  out += model.Update(Figures(1, 1, 10, 10, "a.dat", 10), 1000);
  // Begin must reset the count of files told, the summary and the start time: the second step is
  // timed from 2000, so 10 bytes in 2 seconds give 5 B/s.
  model.Begin(2000);
  out += model.Update(Figures(0, 1, 0, 10, "a.dat", 10), 2001);
  out += model.Update(Figures(1, 1, 10, 10, "a.dat", 10), 4000);
  EXPECT_EQ(Lines(out), (std::vector<std::string>{
                            "download: 1 of 1 files done, 10 B of 10 B (100%)",
                            "download: 1 file, 10 B in 0:01 (10 B/s)",
                            "download: 1 of 1 files done, 10 B of 10 B (100%)",
                            "download: 1 file, 10 B in 0:02 (5 B/s)",
                        }));
}

// The transfers' threads read the ledger and report in either order: a
// report older than one shown changes nothing, and two files that ended
// between two reports get a line each.
TEST(ProgressModelLog, FiguresOutOfOrderNeverGoBack) {
  ProgressModel model(ProgressModel::Output::kLog, 80);
  model.Begin(0);
  std::string out = model.Update(Figures(1, 4, 300, 400, "c"), 10);
  out += model.Update(Figures(0, 4, 200, 400, "b"), 11);
  // The count jumps from 1 to 3, so two lines come out of one call, both with the newest bytes:
  // 390 of 400 is 97.5, floored to 97.
  out += model.Update(Figures(3, 4, 390, 400, "d"), 12);
  out += model.Update(Figures(2, 4, 350, 400, "d"), 13);
  out += model.Update(Figures(4, 4, 400, 400, "d"), 2000);
  EXPECT_EQ(Lines(out), (std::vector<std::string>{
                            "download: 1 of 4 files done, 300 B of 400 B (75%)",
                            "download: 2 of 4 files done, 390 B of 400 B (97%)",
                            "download: 3 of 4 files done, 390 B of 400 B (97%)",
                            "download: 4 of 4 files done, 400 B of 400 B (100%)",
                            "download: 4 files, 400 B in 0:02 (200 B/s)",
                        }));
  ProgressModel terminal(ProgressModel::Output::kTerminal, 80);
  terminal.Begin(0);
  EXPECT_NE(terminal.Update(Figures(1, 4, 300, 400, "c"), 10).find(" 75%  300 B / 400 B"), std::string::npos);
  // At 500 ms the line is due for drawing again, so text does come back, but with the highest
  // figures seen and not the older 200 bytes.
  EXPECT_NE(terminal.Update(Figures(0, 4, 200, 400, "b"), 500).find(" 75%  300 B / 400 B"), std::string::npos);
}

TEST(ProgressModel, LinesOfNonAsciiNamesStayWholeCharacters) {
  const std::string name = "data/\xED\x95\x9C\xEA\xB8\x80\xED\x95\x9C\xEA\xB8\x80.dat";
  // The figures take 44 columns and the name 21 bytes after two spaces, 67 in all. Widths from 68
  // on therefore show the name whole, while the smaller ones shorten it at many different bytes or
  // drop it.
  for (std::size_t width = 20; width < 90; ++width) {
    ProgressModel model(ProgressModel::Output::kTerminal, width);
    model.Begin(0);
    std::string line = model.Update(Figures(0, 1, 5, 10, name, 10), 1);
    EXPECT_TRUE(IsUtf8(line)) << width;
    EXPECT_LE(line.size(), width) << width;  // '\r' and the columns less the last
  }
}

}  // namespace
}  // namespace launchtool
