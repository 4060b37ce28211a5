#pragma once

namespace quillary {

// Process settings made first thing at start-up:
// - no core file, since a dump would hold the start-up password in the clear;
// - SIGXFSZ ignored, so that a file-size limit makes a save fail with its own message instead
//   of killing the program with the session's work.
void applyProcessSettings();

}  // namespace quillary
