#include "summary_dialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextOption>
#include <utility>

#include "core/ansi_text.h"
#include "core/book.h"
#include "document/book_document.h"
#include "graphs/graph_window.h"
#include "reports/report_options.h"
#include "reports/report_target.h"
#include "reports/system_report_printer.h"
#include "resources/templates/summary_dlg_ids.h"

namespace quillary {

namespace ids = ::ids::SummaryDlg;

namespace {

// One line per entry, each followed by a line end.
QString columnText(const std::vector<SummaryItem>& items, std::string SummaryItem::*text) {
    // The member pointer selects the field to print. Each column is built from the same items, so
    // line n of each belongs to the same entry.
    QString result;
    for (const SummaryItem& item : items) {
        result += fromAnsi(item.*text);
        result += QLatin1Char('\n');
    }
    return result;
}

}  // namespace

SummaryDialog::SummaryDialog(Services& services, const BookDocument& document, PrintSetup& printing,
                             QWidget* bookWindow)
    : TemplateDialog(QStringLiteral("SUMMARY_DLG"), bookWindow),
      m_services(services),
      m_book(document.book()),
      m_printing(printing),
      m_bookWindow(bookWindow) {
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    for (int id : {ids::kNames, ids::kCounts, ids::kPercents}) {
        QPlainTextEdit* edit = column(id);
        edit->setReadOnly(true);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        edit->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
        if (id != ids::kNames) edit->document()->setDefaultTextOption(QTextOption(Qt::AlignRight));
        // The percent column's scroll bar moves all three.
        if (id != ids::kPercents) edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    connect(column(ids::kPercents)->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &SummaryDialog::followPercentScroll);
    for (const auto& [id, kind] : {std::pair{ids::kDivision, SummaryKind::Division},
                                   std::pair{ids::kDepartment, SummaryKind::Department},
                                   std::pair{ids::kPosition, SummaryKind::Position}}) {
        connect(button(id), &QAbstractButton::clicked, this, [this, kind = kind] {
            // While a graph window shows the counts, they stay as they are.
            if (!m_graph) showSummary(kind);
        });
    }
    button(ids::kDivision)->setChecked(true);
    button(ids::kSortByValue)->setChecked(true);
    showSummary(SummaryKind::Division);
    connect(&document, &BookDocument::changed, this, [this] { showSummary(m_list.kind()); });
}

SummaryDialog::~SummaryDialog() {
    // The dialog can be destroyed while a graph is still open. Its graphDestroyed handler must
    // then no longer reach this object.
    if (m_graph) m_graph->disconnect(this);
}

QPlainTextEdit* SummaryDialog::column(int id) const { return control<QPlainTextEdit>(id); }

void SummaryDialog::showSummary(SummaryKind kind) {
    m_list.compute(m_book, kind);
    // Replacing the text can move the percent scroll bar. The flag keeps followPercentScroll from
    // passing such moves on while the columns hold different summaries.
    m_filling = true;
    column(ids::kNames)->setPlainText(columnText(m_list.items(), &SummaryItem::name));
    column(ids::kCounts)->setPlainText(columnText(m_list.items(), &SummaryItem::countText));
    column(ids::kPercents)->setPlainText(columnText(m_list.items(), &SummaryItem::percentText));
    m_filling = false;
    control<QLabel>(ids::kTotalCount)->setText(QString::fromStdString(m_list.totalText()));
    // This is fixed text, not a sum of the rows.
    control<QLabel>(ids::kTotalPercent)->setText(QStringLiteral("100.0%"));
}

void SummaryDialog::followPercentScroll(int value) {
    if (m_filling) return;
    column(ids::kNames)->verticalScrollBar()->setValue(value);
    column(ids::kCounts)->verticalScrollBar()->setValue(value);
}

void SummaryDialog::onCommand(int id) {
    switch (id) {
        case ids::kGraph:
            openGraph();
            break;
        case ids::kPrint:
            print();
            break;
        case ids::kOk:
            done(Accepted);
            break;
        default:
            break;
    }
}

void SummaryDialog::openGraph() {
    // One graph at a time, and none for an empty list.
    if (m_graph || m_list.items().empty()) return;
    // The graph's parent is the book window, not this dialog, so done has to delete it explicitly.
    auto* graph = new GraphWindow(parentWidget(), summaryGraphTitle(m_list.kind()),
                                  button(ids::kSortByValue)->isChecked());
    for (const SummaryItem& item : m_list.items()) {
        graph->addItem(summaryGraphName(item.name), item.count);
    }
    m_graph = graph;
    // Clearing m_graph lets the kind buttons work again. When the graph goes because the dialog is
    // closing, m_closed is already set and the dialog does not take the focus back.
    connect(graph, &GraphWindow::graphDestroyed, this, [this] {
        m_graph = nullptr;
        if (!m_closed) activateWindow();
    });
    graph->showWindow();
    graph->showBars();
}

void SummaryDialog::print() {
    // A printer of its own, in the orientation of the run, and the report font as it starts.
    const std::unique_ptr<ReportPrinter> printer = newReportPrinter(m_printing);
    resetReportFont(*printer, m_printing.settings);
    const std::unique_ptr<ReportMeasure> measure = printer->measure(m_printing.settings.font);
    const std::unique_ptr<ColumnPrintout> printout = summaryPrintout(m_list, *measure);
    deliverReport(m_services, this, *printout, *printer, m_printing.settings.font);
}

void SummaryDialog::done(int result) {
    // The cleanup runs once, even if done is called again. The flag is set first because deleting
    // the graph calls back into the handler from openGraph.
    if (!m_closed) {
        m_closed = true;
        // The graph window goes first, then the book window takes over again.
        if (m_graph) delete m_graph.data();
        m_list.clear();
        if (m_bookWindow) {
            m_bookWindow->setEnabled(true);
            m_bookWindow->activateWindow();
            m_bookWindow->setFocus();
        }
    }
    TemplateDialog::done(result);
}

SummaryDialog* openSummary(Services& services, QWidget* bookWindow, const BookDocument& document,
                           PrintSetup& printing) {
    bookWindow->setEnabled(false);
    auto* dialog = new SummaryDialog(services, document, printing, bookWindow);

    // A window of its own, usable while the book window is disabled.
    dialog->setEnabled(true);
    dialog->show();
    return dialog;
}

}  // namespace quillary
