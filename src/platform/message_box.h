// Message boxes of the whole launcher go through one seam: the window program
// shows real ones owned by its main window, the console front end prints them,
// and tests record them and choose the answers.
#pragma once

namespace platform {

// Flag and answer values are the Windows ones, so they pass straight through.
enum MessageBoxFlags : unsigned {
  kMbOk = 0x0,
  kMbOkCancel = 0x1,
  kMbYesNo = 0x4,
  kMbIconError = 0x10,
  kMbIconQuestion = 0x20,
  kMbIconWarning = 0x30,
  kMbIconInformation = 0x40,
};
enum MessageBoxAnswer : int { kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7 };

class MessageBoxSink {
 public:
  virtual ~MessageBoxSink() = default;
  virtual int Show(const char* text, const char* caption, unsigned flags) = 0;
};

// Routes every later ShowMessageBox to `sink` (nullptr: the platform default,
// MessageBoxA without owner on Windows, standard error elsewhere); returns
// the sink it replaces, so that a sink set for a while can hand back.
MessageBoxSink* SetMessageBoxSink(MessageBoxSink* sink);
// The answer of a box that is not shown: OK, No or Cancel by its buttons.
int NegativeAnswer(unsigned flags);
int ShowMessageBox(const char* text, const char* caption, unsigned flags);

}  // namespace platform
