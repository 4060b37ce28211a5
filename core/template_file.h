#pragma once

#include <QString>
#include <functional>

#include "named_template_list.h"

namespace quillary {

// One file of named templates: where it is, how it is read and written, and the messages of
// saving into it and deleting from it. The template dialogs work on any such file.
template <typename T>
struct TemplateFile {
    using List = NamedTemplateList<T>;

    QString path;
    // A missing or unreadable file gives the empty list.
    std::function<List(const QString& path)> read;
    // Writes the list whole; false when it could not be written.
    std::function<bool(const QString& path, const List& list)> write;
    TemplateListNotices notices;
};

}  // namespace quillary
