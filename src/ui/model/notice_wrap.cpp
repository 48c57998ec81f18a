#include "ui/model/notice_wrap.h"

#include <algorithm>
#include <cstring>

namespace ui {

int NoticeLineLimit(int width, int spaceWidth) {
  int divisor = spaceWidth + 2;
  if (divisor <= 0) divisor = 2;  // a font without a measurable space
  return width / divisor + 2;
}

namespace {

class LineBuilder {
 public:
  explicit LineBuilder(int limit) : m_limit(limit) {}
  bool Full() const { return static_cast<int>(m_line.size()) > m_limit; }
  void Append(char byte) { m_line.push_back(byte); }
  void DropLast() { m_line.pop_back(); }
  void Flush() {
    m_lines.push_back(m_line);
    m_line.clear();
  }
  std::vector<std::string> Finish() {
    if (!m_line.empty()) Flush();
    return std::move(m_lines);
  }

 private:
  int m_limit;
  std::string m_line;
  std::vector<std::string> m_lines;
};

}  // namespace

std::vector<std::string> WrapNoticeText(const char* text, int limit) {
  if (!text) text = "";
  size_t length = std::strlen(text);
  if (static_cast<long long>(length) <= limit) return {text};
  LineBuilder line(std::clamp(limit, 1, kMaxNoticeLineLimit));
  for (size_t i = 0; i < length;) {
    auto byte = static_cast<unsigned char>(text[i]);
    line.Append(text[i]);
    if (byte <= 0x7F) {
      if (line.Full()) line.Flush();
      ++i;
      continue;
    }
    if (line.Full()) {  // the lead byte would pass the limit: it starts the next line
      line.DropLast();
      line.Flush();
      continue;
    }
    // A lead byte cut off by the end of the text has no trail byte to take.
    if (i + 1 < length) line.Append(text[i + 1]);
    i += 2;
    if (line.Full()) line.Flush();
  }
  return line.Finish();
}

}  // namespace ui
