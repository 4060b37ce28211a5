#pragma once

#include <string_view>
#include <vector>

#include "core/notice.h"

namespace quillary::install {

Notice alreadyRunningNotice();
Notice corruptedListNotice();
// A name in FILES.DAT, or one restored from a compressed file, that would leave its folder.
Notice leavesFolderNotice(std::string_view name);
Notice invalidDriveNotice();
Notice notEnoughSpaceNotice();
Notice invalidDirectoryNotice();
// Asked with OK and Cancel.
Notice directoryExistsNotice();
Notice cannotCreateDirectoryNotice();
// The first section's group names where to find the program.
Notice installedNotice(std::string_view group);
Notice installationFailedNotice();
Notice programManagerNotice();
// Shown instead of any success when not one file could be copied.
Notice nothingCopiedNotice(const std::vector<std::string>& files);
// Shown instead of the plain success when some files could not be put in place.
Notice incompleteNotice(std::string_view group, const std::vector<std::string>& files);

}  // namespace quillary::install
