#pragma once

#include <QPointer>

#include "graphs/graph_window.h"
#include "kit/template_dialog.h"
#include "reports/report_printer.h"
#include "reports/summary_list.h"

class QPlainTextEdit;

namespace quillary {

class Book;
class BookDocument;
class Services;

// The summary (SUMMARY_DLG): the book's records counted by division, department or position,
// with their shares, a graph window and a printout. It is modeless; the window it belongs to is
// disabled while it is open; should the records change all the same, it counts them again.
class SummaryDialog : public TemplateDialog {
    Q_OBJECT
public:
    SummaryDialog(Services& services, const BookDocument& document, PrintSetup& printing,
                  QWidget* bookWindow);
    ~SummaryDialog() override;

    const SummaryList& list() const { return m_list; }
    GraphWindow* graphWindow() const { return m_graph; }

    void done(int result) override;

protected:
    void onCommand(int id) override;

private:
    void showSummary(SummaryKind kind);
    void openGraph();
    void print();
    void followPercentScroll(int value);
    QPlainTextEdit* column(int id) const;

    Services& m_services;
    const Book& m_book;
    PrintSetup& m_printing;
    QPointer<QWidget> m_bookWindow;
    SummaryList m_list;
    QPointer<GraphWindow> m_graph;
    bool m_filling = false;
    bool m_closed = false;
};

// Opens the summary over the book window, disabling it until the summary closes, and returns
// at once.
SummaryDialog* openSummary(Services& services, QWidget* bookWindow, const BookDocument& document,
                           PrintSetup& printing);

}  // namespace quillary
