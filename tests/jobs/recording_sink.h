#ifndef PAGEWISP_TESTS_JOBS_RECORDING_SINK_H
#define PAGEWISP_TESTS_JOBS_RECORDING_SINK_H

#include <string>
#include <vector>

#include "jobs/message_sink.h"

// Keeps every message a job shows, in order, instead of showing it.
class RecordingSink : public MessageSink {
public:
  void ShowMessage(const std::string& utf8Text) override { messages.push_back(utf8Text); }
  std::vector<std::string> messages;
};

#endif
