#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "app_context.h"
#include "core/notice.h"
#include "directory/secret_store.h"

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

// Asks the user for the password of the account (no secret store kept one); nothing when the
// user would rather not sync.
using PasswordQuestion = std::function<std::optional<QString>(const SecretKey& account)>;

// The sync with the directory server that the book's settings ask for at start (once the book
// is open) or at exit (before it is written): conflicts are settled by the settings' policy, and
// a failure is a message, never a stop.
enum class SyncMoment { Start, Exit };
std::vector<Notice> syncWithDirectory(AppContext& context, SyncMoment moment,
                                      const PasswordQuestion& askPassword);

// Shutdown: the colour scheme (nothing said when it cannot be written), the options, then the
// document: the category lists and the book with every record a filter hid.
std::vector<Notice> closeSession(AppContext& context);

}  // namespace quillary
