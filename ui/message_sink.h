#ifndef PAGEWISP_UI_MESSAGE_SINK_H
#define PAGEWISP_UI_MESSAGE_SINK_H

#include <string>

// Where the dialog's messages go: a message box owned by the dialog, or a test's record of them.
class MessageSink {
public:
  virtual ~MessageSink() = default;
  // Shows utf8Text and returns once the user has dismissed it.
  virtual void ShowMessage(const std::string& utf8Text) = 0;
};

#endif
