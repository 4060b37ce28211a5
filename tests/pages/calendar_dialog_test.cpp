#include "pages/calendar_dialog.h"

#include "support/test_support.h"

namespace quillary {
namespace {
}  // namespace
}  // namespace quillary
