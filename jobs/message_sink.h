#ifndef PAGEWISP_JOBS_MESSAGE_SINK_H
#define PAGEWISP_JOBS_MESSAGE_SINK_H

#include <string>

// Where a job's failure message goes: a message box in the desktop program, standard error elsewhere.
class MessageSink {
public:
  virtual ~MessageSink() = default;
  // Shows utf8Text and returns once the user has dismissed it.
  virtual void ShowMessage(const std::string& utf8Text) = 0;
};

#endif
