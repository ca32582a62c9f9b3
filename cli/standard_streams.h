// The standard streams pagewisp-cli was started with, made safe before anything else runs.
#ifndef PAGEWISP_CLI_STANDARD_STREAMS_H
#define PAGEWISP_CLI_STANDARD_STREAMS_H

struct StandardStreamsAtStart {
  bool usable = true;             // false: a closed one could not be stood in for (no null device)
  bool outputWasClosed = false;   // standard output was closed (on Windows: the process had none)
};

// On POSIX, each of descriptors 0, 1 and 2 that is closed is opened on /dev/null, as long-lived Unix
// tools do: otherwise the run's first files would take those numbers, and every message written to
// standard error would land in a text. On Windows the C runtime keeps the three numbers for itself
// whatever the process was given, so only a missing standard output is noted.
StandardStreamsAtStart SecureStandardStreams();

#endif
