#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <string>

#include "core/named_template_list.h"
#include "core/template_file.h"
#include "report_options.h"

namespace quillary {

// A saved state of the print options dialog.
struct ReportTemplate {
    static constexpr int kMaxNameLength = 79;

    std::string name;
    ReportOptions options;
    int16_t group = kStoredGroupNone;  // 255 for none, else 3, 4 or 5
    int16_t order = kDefaultOrderBy;
    ReportFont font;

    friend bool operator==(const ReportTemplate&, const ReportTemplate&) = default;
};

using ReportTemplateList = NamedTemplateList<ReportTemplate>;

// The template file, in the program's working directory.
inline constexpr char kReportTemplateFileName[] = "data.rpt";

// Parses the template file's bytes. A file that does not follow the layout (a wrong entry tag,
// an entry cut short, an empty name) gives the empty list. Entries out of order are sorted; of
// two with the same name the first is kept.
ReportTemplateList parseReportTemplates(QByteArrayView bytes);
QByteArray serializeReportTemplates(const ReportTemplateList& list);

// Reads the file; a missing or unreadable one gives the empty list.
ReportTemplateList readReportTemplates(const QString& path);
// Writes the file whole; false when it could not be written (the old file is then unchanged).
bool writeReportTemplates(const QString& path, const ReportTemplateList& list);

// The messages of saving and deleting report templates.
TemplateListNotices reportTemplateNotices();
// data.rpt (or another path, for tests) with its reader, writer and messages.
TemplateFile<ReportTemplate> reportTemplateFile(const QString& path = kReportTemplateFileName);

}  // namespace quillary
