#include "report_target.h"

#include <QAbstractButton>
#include <QDir>

#include "core/save_file.h"
#include "kit/services.h"
#include "report_printing.h"
#include "resources/templates/prt_target_ids.h"

namespace quillary {

ReportTargetDialog::ReportTargetDialog(QWidget* parent)
    : TemplateDialog(QStringLiteral("PRT_TARGET"), parent) {
    control<QAbstractButton>(ids::PrtTarget::kPrinter)->setChecked(true);
}

bool ReportTargetDialog::fileChosen() const {
    return control<QAbstractButton>(ids::PrtTarget::kFile)->isChecked();
}

bool writeReportFile(Services& services, QWidget* owner, const QString& path, Printout& printout,
                     ReportPrinter& printer, const ReportFont& font) {
    if (path.isEmpty()) return false;
    if (path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        return writePdfReport(services, owner, path, printout, printer, font);
    }
    if (!saveOutputFile(path, printout.text(), QDir::currentPath())) {
        services.show(owner, couldNotCreateFileNotice());
        return false;
    }
    return true;
}

void deliverReport(Services& services, QWidget* owner, Printout& printout, ReportPrinter& printer,
                   const ReportFont& font) {
    ReportTargetDialog target(owner);
    if (!services.runModal(target)) return;
    if (!target.fileChosen()) {
        printReport(services, owner, printout, printer, font);
        return;
    }
    const QString workingDirectory = QDir::currentPath();
    const std::optional<SaveChoice> choice =
        services.saveFile(owner, QStringLiteral("File Save As"), QStringLiteral("*.txt"));
    QDir::setCurrent(workingDirectory);
    if (choice && services.confirmReplace(choice->path)) {
        writeReportFile(services, owner, choice->path, printout, printer, font);
    }
}

}  // namespace quillary
