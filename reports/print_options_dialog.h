#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "kit/template_dialog.h"
#include "report_columns.h"
#include "report_options.h"
#include "report_printer.h"

class QAbstractButton;
class QComboBox;

namespace quillary {

class Services;

// PRINT_OPT: the fields, layout, orientation, font and (for a book report) grouping and order of
// the next report. It shows a working copy of the options and writes it back on OK. Group By,
// Order By, the orientation and the report font are the run's and change at once in the print
// setup's settings. Making the dialog makes a new printer and resets the report font.
class PrintOptionsDialog : public TemplateDialog {
    Q_OBJECT
public:
    PrintOptionsDialog(Services& services, PrintSetup& printing, ReportOptions& working,
                       bool singleRecord, QWidget* parent = nullptr);
    ~PrintOptionsDialog() override;

    // The flags as the controls show them.
    ReportOptions shownOptions() const;
    // The columns of the width test, after OK in the In Columns layout.
    const std::vector<ReportColumn>& columns() const { return m_columns; }
    ReportPrinter& printer() { return *m_printer; }

protected:
    void onCommand(int id) override;

private:
    QAbstractButton* flagButton(int flag) const;
    void showOptions(const ReportOptions& options);
    void applyLayout(bool inColumns);
    void setLists(int groupBy, int orderBy);
    int shownGroupBy() const;
    int shownOrderBy() const;
    void allFields(bool on);
    void chooseFont();
    void saveTemplate();
    void loadTemplate();
    void accept() override;

    Services& m_services;
    ReportSettings& m_settings;
    ReportOptions& m_working;
    bool m_single;
    bool m_description = true;  // the Description choice the In Rows layout restores
    std::unique_ptr<ReportPrinter> m_printer;
    QComboBox* m_groupBy = nullptr;
    QComboBox* m_orderBy = nullptr;
    std::vector<ReportColumn> m_columns;
};

struct PrintOptionsOutcome {
    std::vector<ReportColumn> columns;  // In Columns: the width test's columns
};

// Runs the dialog on a copy of the current options; on OK the copy becomes the current options.
std::optional<PrintOptionsOutcome> runPrintOptions(Services& services, QWidget* owner,
                                                   PrintSetup& printing, bool singleRecord);

}  // namespace quillary
