#include "services.h"

#include <QFileInfo>

namespace quillary {

Notice replaceFileNotice() {
    return {QStringLiteral("File Exists. Overwrite?"), QStringLiteral("Warning"),
            MessageIcon::Information, MessageButtons::YesNo};
}

bool Services::confirmReplace(const QString& path) {
    if (!QFileInfo::exists(path)) return true;
    return show(nullptr, replaceFileNotice()) == MessageResult::Yes;
}

}  // namespace quillary
