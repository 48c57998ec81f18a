#include "ui/model/status_panel_model.h"

#include <algorithm>
#include <cstdio>

namespace ui {

namespace {

template <typename... Args>
std::string Format(const char* format, Args... args) {
  char buffer[1024];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

unsigned long long Figure(std::uint64_t value) { return static_cast<unsigned long long>(value); }

std::string FileLine(const char* name, long long done, long long total) {
  return Format("%s [%lld/%lld]", name, done, total);
}

}  // namespace

int FilePercent(std::int64_t done, std::int64_t total) {
  if (total <= 0) return 0;  // nothing to measure against
  double percent = static_cast<double>(done) / static_cast<double>(total) * 100.0;
  if (percent > 1e9) return 1000000000;  // a report past its total; keeps the cast defined
  return static_cast<int>(percent);
}

std::string FormatElapsed(std::uint32_t seconds) {
  // Fields are padded with spaces, not zeros: 3725 seconds becomes " 1: 2: 5".
  return Format("%2d:%2d:%2d", static_cast<int>(seconds / 3600), static_cast<int>(seconds % 3600 / 60),
                static_cast<int>(seconds % 60));
}

void StatusPanelModel::StartDownload(std::int32_t files, std::uint32_t startTick) {
  m_startTick = startTick;
  m_clockRunning = files > 0;
  m_haveProgress = false;
  m_progress = delivery::Snapshot();
  m_progress.files_total = files;
  m_progress.bytes_total = m_totalDownloadBytes;
  m_elapsedText = FormatElapsed(0);
  m_deliveryFile.clear();
  m_deliveryPercent = -1;
}

// During a step the ledger's file counts only grow, and so do its bytes
// while the plan stays; a file planned anew (a build from chunks that
// brings less than its archive, a file whose size the server did not give)
// moves the byte total either way. So a snapshot is older than the newest
// when it has fewer files, or fewer bytes of the same plan; one of another
// byte total is taken, and the next block puts right any that was older.
bool StatusPanelModel::IsOlder(const delivery::Snapshot& progress) const {
  if (!m_haveProgress) return false;
  const delivery::Snapshot& newest = m_progress;
  // The ledger numbers its snapshots: then the number alone tells.
  if (progress.sequence != 0 && newest.sequence != 0) return progress.sequence < newest.sequence;
  if (progress.files_done != newest.files_done || progress.files_total != newest.files_total)
    return progress.files_done < newest.files_done || progress.files_total < newest.files_total;
  return progress.bytes_total == newest.bytes_total && progress.bytes_done < newest.bytes_done;
}

// Counted figures never pass their totals, whatever is handed in.
StepFigures StatusPanelModel::Figures(std::uint32_t nowTick) {
  if (m_clockRunning) m_elapsedText = FormatElapsed((nowTick - m_startTick) / 1000u);
  const delivery::Snapshot& p = m_progress;
  StepFigures figures;
  figures.filesText = Format("[%d / %d]", std::min(p.files_done, p.files_total), p.files_total);
  figures.bytesText = Format("[%llu / %llu]", Figure(std::min(p.bytes_done, p.bytes_total)), Figure(p.bytes_total));
  figures.elapsedText = m_elapsedText;
  return figures;
}

FileProgressView StatusPanelModel::Delivery(const delivery::Snapshot& progress, std::uint32_t nowTick) {
  bool fresh = !IsOlder(progress);
  if (fresh) {
    m_progress = progress;
    m_haveProgress = true;
  }
  const delivery::Snapshot& p = m_progress;
  std::uint64_t fileDone = std::min(p.file_done, p.file_total);
  FileProgressView view;
  view.percent = FilePercent(static_cast<std::int64_t>(fileDone), static_cast<std::int64_t>(p.file_total));
  view.line = Format("%s [%llu/%llu]", p.file.c_str(), Figure(fileDone), Figure(p.file_total));
  // The bar is erased when another file starts at 0 or the shown one is
  // back at 0; blocks of the other transfers meanwhile leave it be.
  view.repaint = fresh && view.percent == 0 && (p.file != m_deliveryFile || m_deliveryPercent != 0);
  if (fresh) {
    m_deliveryFile = p.file;
    m_deliveryPercent = view.percent;
  }
  StepFigures figures = Figures(nowTick);
  if (p.Finished()) m_clockRunning = false;  // the time of the last file stays
  view.showStatusLine = true;
  view.percentText = Format("%d", view.percent);
  view.filesText = figures.filesText;
  view.bytesText = figures.bytesText;
  view.elapsedText = figures.elapsedText;
  return view;
}

FileProgressView StatusPanelModel::Report(const char* name, std::int64_t done, std::int64_t total,
                                          std::uint32_t nowTick) {
  if (!name) name = "";
  FileProgressView view;
  view.line = FileLine(name, done, total);
  view.percent = FilePercent(done, total);
  view.percentText = Format("%d", view.percent);
  StepFigures figures = Figures(nowTick);
  view.filesText = figures.filesText;
  view.bytesText = figures.bytesText;
  view.elapsedText = figures.elapsedText;
  view.showStatusLine = !*name;
  view.repaint = view.percent == 0;
  return view;
}

bool StatusPanelModel::Tick(std::uint32_t nowTick, StepFigures* figures) {
  if (!m_clockRunning) return false;
  *figures = Figures(nowTick);
  return true;
}

}  // namespace ui
