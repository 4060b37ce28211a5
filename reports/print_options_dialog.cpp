#include "print_options_dialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontDialog>
#include <QFontInfo>

#include "kit/help_box.h"
#include "kit/services.h"
#include "kit/template_list_dialog.h"
#include "kit/template_name_dialog.h"
#include "report_template.h"
#include "resources/templates/print_opt_ids.h"
#include "system_report_printer.h"

namespace quillary {
namespace {

// The control of each of the sixteen flags, in flag order: the ten field boxes, then the rest.
constexpr int kOtherFlagControls[] = {
    ids::PrintOpt::kSeparatePages, ids::PrintOpt::kPrintFieldNames, ids::PrintOpt::kPortrait,
    ids::PrintOpt::kLandscape,     ids::PrintOpt::kInColumns,       ids::PrintOpt::kInRows};
// Field flags map to consecutive control ids from kFirstField, the later flags go through the
// table. With ten fields, flag 3 is kFirstField + 3 and flag 12 is entry 2, kPortrait. The order
// of the table must match the flag numbers in ReportOptions.
constexpr int flagControl(int flag) {
    return flag < kFieldCount ? ids::PrintOpt::kFirstField + flag
                              : kOtherFlagControls[flag - kFieldCount];
}
constexpr int kDescription = toIndex(FieldId::Description);

}  // namespace

PrintOptionsDialog::PrintOptionsDialog(Services& services, PrintSetup& printing,
                                       ReportOptions& working, bool singleRecord, QWidget* parent)
    : TemplateDialog(QStringLiteral("PRINT_OPT"), parent),
      m_services(services),
      m_settings(printing.settings),
      m_working(working),
      m_single(singleRecord),
      m_printer(newReportPrinter(printing)) {
    resetReportFont(*m_printer, m_settings);

    m_groupBy = control<QComboBox>(ids::PrintOpt::kGroupBy);
    m_orderBy = control<QComboBox>(ids::PrintOpt::kOrderBy);
    for (QComboBox* list : {m_groupBy, m_orderBy}) list->setEditable(false);

    showOptions(m_working);
    if (!m_printer->canChangeOrientation()) {
        flagButton(ReportOptions::kLandscape)->setEnabled(false);
    }
    if (m_single) {
        m_groupBy->setEnabled(false);
        m_orderBy->setEnabled(false);
        flagButton(ReportOptions::kSeparatePages)->setEnabled(false);
    } else {
        for (const char* name : kGroupByNames) m_groupBy->addItem(QString::fromLatin1(name));
        for (const char* name : kOrderByNames) m_orderBy->addItem(QString::fromLatin1(name));
    }
    m_description = m_working.flags[kDescription];
    applyLayout(!flagButton(ReportOptions::kInRows)->isChecked());
    setLists(m_settings.groupBy, m_settings.orderBy);

    // The layout's rules follow the buttons however they are turned on (a click, a key, an
    // assistive tool's toggle); a click on the button already on applies them again.
    for (const bool inColumns : {true, false}) {
        QAbstractButton* layout =
            flagButton(inColumns ? ReportOptions::kInColumns : ReportOptions::kInRows);
        connect(layout, &QAbstractButton::clicked, this,
                [this, inColumns] { applyLayout(inColumns); });
        connect(layout, &QAbstractButton::toggled, this, [this, inColumns](bool on) {
            if (on) applyLayout(inColumns);
        });
    }
    connect(flagButton(ReportOptions::kPortrait), &QAbstractButton::clicked, this,
            [this] { m_printer->setOrientation(true, m_settings); });
    connect(flagButton(ReportOptions::kLandscape), &QAbstractButton::clicked, this,
            [this] { m_printer->setOrientation(false, m_settings); });
}

PrintOptionsDialog::~PrintOptionsDialog() = default;

QAbstractButton* PrintOptionsDialog::flagButton(int flag) const {
    return control<QAbstractButton>(flagControl(flag));
}

// Disabled boxes are read as well: after applyLayout(true) Print Field Names counts as on although
// it cannot be clicked.
ReportOptions PrintOptionsDialog::shownOptions() const {
    ReportOptions options;
    for (int i = 0; i < ReportOptions::kFlagCount; ++i) {
        options.flags[i] = flagButton(i)->isChecked();
    }
    return options;
}

// With In Columns off and In Rows on, the off flag is passed over and checking In Rows clears its
// partner. If both flags of an exclusive pair are off, the button that was on stays on.
void PrintOptionsDialog::showOptions(const ReportOptions& options) {
    for (int i = 0; i < ReportOptions::kFlagCount; ++i) {
        QAbstractButton* button = flagButton(i);
        // A radio button of an exclusive group is turned off by turning its partner on.
        if (options.flags[i] || !button->autoExclusive()) button->setChecked(options.flags[i]);
    }
}

void PrintOptionsDialog::applyLayout(bool inColumns) {
    QAbstractButton* description = flagButton(kDescription);
    QAbstractButton* names = flagButton(ReportOptions::kPrintFieldNames);
    QAbstractButton* separate = flagButton(ReportOptions::kSeparatePages);
    if (inColumns) {
        ReportOptions options = shownOptions();
        setReportLayout(options, true);
        showOptions(options);
        description->setEnabled(false);
        names->setEnabled(false);
        separate->setEnabled(false);
    } else {
        description->setEnabled(true);
        description->setChecked(m_description);
        names->setEnabled(true);
        names->setChecked(true);
        separate->setChecked(false);
        separate->setEnabled(!m_single);
    }
}

void PrintOptionsDialog::setLists(int groupBy, int orderBy) {
    m_groupBy->setCurrentIndex(m_groupBy->count() > 0 ? groupByEntry(groupBy) : -1);
    m_orderBy->setCurrentIndex(m_orderBy->count() > 0 ? orderByEntry(orderBy) : -1);
}

int PrintOptionsDialog::shownGroupBy() const { return groupByFromEntry(m_groupBy->currentIndex()); }

int PrintOptionsDialog::shownOrderBy() const { return orderByFromEntry(m_orderBy->currentIndex()); }

void PrintOptionsDialog::onCommand(int id) {
    switch (id) {
        case ids::PrintOpt::kAllFields:
            allFields(true);
            return;
        case ids::PrintOpt::kNoFields:
            allFields(false);
            return;
        case ids::PrintOpt::kFonts:
            chooseFont();
            return;
        case ids::PrintOpt::kSave:
            saveTemplate();
            return;
        case ids::PrintOpt::kLoad:
            loadTemplate();
            return;
        case ids::PrintOpt::kHelp:
            showHelpBox(m_services, this, QStringLiteral("ID_PRTOPT"));
            return;
        default:
            TemplateDialog::onCommand(id);
    }
}

void PrintOptionsDialog::allFields(bool on) {
    m_description = on;
    for (int f = 0; f < kFieldCount; ++f) flagButton(f)->setChecked(on);
    // In Columns keeps Description off, so it is cleared again here, while m_description stays
    // true and the box comes back checked on a switch to In Rows.
    if (on && !flagButton(ReportOptions::kInRows)->isChecked()) {
        flagButton(kDescription)->setChecked(false);
    }
}

void PrintOptionsDialog::chooseFont() {
    const ReportPrinter::Resolutions r = m_printer->resolutions();
    ReportFont& font = m_settings.font;
    // The chooser works in screen pixels; the report font keeps printer pixels.
    int screenHeight = convertHeight(font.height, r.screenY, r.printerY);
    // It opens on the face the report is printed in, by that face's own name.
    QFont start = toQFont(font, screenHeight);
    start.setFamily(QFontInfo(start).family());
    QFontDialog chooser(start, this);
    chooser.setOption(QFontDialog::ScalableFonts);
    if (m_services.runModal(chooser)) {
        const QFont chosen = chooser.selectedFont();
        const int chosenHeight = chosen.pixelSize() > 0
                                     ? chosen.pixelSize()
                                     : qRound(chosen.pointSizeF() * r.screenY / 72.0);
        // OK on the font it opened on keeps the report font, its own face name included.
        const bool unchanged =
            chosenHeight == screenHeight &&
            chosen.family().compare(start.family(), Qt::CaseInsensitive) == 0 &&
            chosen.weight() == start.weight() && chosen.italic() == start.italic() &&
            chosen.underline() == start.underline() && chosen.strikeOut() == start.strikeOut();
        if (!unchanged) {
            screenHeight = chosenHeight;
            font = fromQFont(chosen, screenHeight, font);
        }
    }
    font.height = convertHeight(screenHeight, r.printerY, r.screenY);
}

void PrintOptionsDialog::saveTemplate() {
    const ReportOptions shown = shownOptions();
    const int groupBy = shownGroupBy();
    const int orderBy = shownOrderBy();
    saveTemplateAs<ReportTemplate>(m_services, this, reportTemplateFile(),
                                   [&](const std::string& name) {
                                       ReportTemplate t;
                                       t.name = name;
                                       t.options = shown;
                                       t.group = storedGroup(groupBy);
                                       t.order = static_cast<int16_t>(orderBy);
                                       t.font = m_settings.font;
                                       return t;
                                   });
}

void PrintOptionsDialog::loadTemplate() {
    const std::optional<ReportTemplate> chosen =
        quillary::loadTemplate(m_services, this, reportTemplateFile());
    if (!chosen) return;
    const ReportOptions& flags = chosen->options;
    showOptions(flags);
    setLists(chosen->group, chosen->order);
    m_settings.font = chosen->font;
    m_printer->setOrientation(!flags.flag(ReportOptions::kLandscape), m_settings);
    m_description = flags.flags[kDescription];
    applyLayout(!flags.flag(ReportOptions::kInRows));
    flagButton(ReportOptions::kPrintFieldNames)
        ->setChecked(flags.flag(ReportOptions::kPrintFieldNames));
    flagButton(ReportOptions::kSeparatePages)
        ->setChecked(flags.flag(ReportOptions::kSeparatePages));
}

void PrintOptionsDialog::accept() {
    if (!m_single) {
        m_settings.groupBy = shownGroupBy();
        m_settings.orderBy = shownOrderBy();
    }
    m_printer->setOrientation(flagButton(ReportOptions::kPortrait)->isChecked(), m_settings);
    const ReportOptions shown = shownOptions();
    const std::unique_ptr<ReportMeasure> measure = m_printer->measure(m_settings.font);
    ColumnsOutcome outcome = checkReportLayout(shown, *measure, m_printer->pageWidth());
    if (outcome.notice) {
        m_services.show(this, *outcome.notice);
        return;
    }
    m_columns = std::move(outcome.columns);
    m_working = shown;
    TemplateDialog::accept();
}

std::optional<PrintOptionsOutcome> runPrintOptions(Services& services, QWidget* owner,
                                                   PrintSetup& printing, bool singleRecord) {
    ReportOptions working = printing.settings.options;
    PrintOptionsDialog dialog(services, printing, working, singleRecord, owner);
    if (!services.runModal(dialog)) return std::nullopt;

    printing.settings.options = working;
    return PrintOptionsOutcome{dialog.columns()};
}

}  // namespace quillary
