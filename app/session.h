#pragma once

#include <functional>
#include <vector>

#include "app_context.h"
#include "core/notice.h"

namespace quillary {

// The file steps that open and close a run, in their fixed order. Logic only: they return the
// notices to show, and the caller's windows show them.

// Start-up before any window: the options, then, when `passwordAccepted` (the start-up password,
// asked by the caller) lets the run go on, the colour scheme. False when it was refused: nothing
// more is read and nothing is written.
bool readSettings(AppContext& context, const std::function<bool(const Options&)>& passwordAccepted);

// What the main frame opens with: the document's category lists, then the book of the working
// folder (no filter, no search yet), whose values the lists then learn.
std::vector<Notice> openSession(AppContext& context);

// Shutdown: the colour scheme (nothing said when it cannot be written), the options, then the
// document: the category lists and the book with every record a filter hid.
std::vector<Notice> closeSession(AppContext& context);

}  // namespace quillary
