#pragma once

#include "core/notice.h"

namespace quillary {

// Any chart file the viewer cannot show, whichever file it was.
inline Notice chartUnreadableNotice() {
    return {QStringLiteral("Unable to read bitmap (CHART1.BMP)."), QString(), MessageIcon::None};
}

}  // namespace quillary
