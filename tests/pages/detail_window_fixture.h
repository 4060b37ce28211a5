#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "dialer/modem_dialer.h"
#include "dialer/qt_serial_line.h"
#include "lists/categories_dialog.h"
#include "pages/detail_window.h"
#include "reports/report_printer.h"
#include "support/document_support.h"
#include "support/test_support.h"

namespace quillary {

using Texts = std::vector<std::string>;

inline Texts person(const std::string& first, const std::string& last,
                    const std::string& date = "93/09/29") {
    return {first, last, date, "North", "Sales", "Clerk", "555-1234", "", "a@b.c", "notes"};
}

class DetailWindowTest : public testing::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        document.startEmpty(path("DATA.dat"));
        options.setDateFormat(Options::kYYMMDD);
    }
    void TearDown() override {
        window.reset();
        WidgetTest::TearDown();
    }
    // Records sorted by last name.
    void fill(const std::vector<Texts>& records) {
        document.apply(edits::Resort{{1, 1}});
        for (Book::InsertResult r : testing::addRecords(document, records).outcomes) {
            ASSERT_EQ(r, Book::InsertResult::Inserted);
        }
    }
    // One text of the record at `index` changed, as an edit on the pages would change it.
    void changeRecord(int index, int field, const std::string& text) {
        const PersonRecord& r = book.at(index);
        Texts texts = r.texts();
        texts[static_cast<size_t>(field)] = text;
        document.apply(edits::Replace{{{r.id(), r.loadOrder(), texts}}});
    }
    void fillNumbered(int n) {
        std::vector<Texts> records;
        for (int i = 0; i < n; ++i) {
            const std::string k = (i < 10 ? "0" : "") + std::to_string(i);
            records.push_back(person("F" + k, "L" + k));
        }
        fill(records);
    }
    DetailWindow& open(int index, std::optional<SearchHandOver> handOver = std::nullopt) {
        window.reset();
        window = std::make_unique<DetailWindow>(
            document, index,
            RecordPagesContext{script(), search, colours, options, printing, dialer},

            std::move(handOver));
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }
    QLineEdit* edit(int position) { return qobject_cast<QLineEdit*>(window->field(position)); }
    QString text(int position) {
        QWidget* w = window->field(position);
        if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
        if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
        return qobject_cast<QPlainTextEdit*>(w)->toPlainText();
    }
    void setText(int position, const QString& value) {
        auto* e = edit(position);
        e->clear();
        if (!value.isEmpty()) QTest::keyClicks(e, value);
    }
    void press(int id) { window->command(id); }
    bool enabled(int id) { return window->control(id)->isEnabled(); }
    QString pageNumber(int id) { return static_cast<QLabel*>(window->control(id))->text(); }
    Texts lastNames() {
        Texts out;
        for (int i = 0; i < book.count(); ++i) out.emplace_back(book.at(i).text(FieldId::LastName));
        return out;
    }

    BookDocument document;
    const Book& book = document.book();
    const CategoryLists& lists = document.lists();
    SearchState search;
    ColorScheme colours;
    Options options;
    PrintSetup printing;
    ModemDialer dialer{std::make_unique<QtSerialLine>()};
    std::unique_ptr<DetailWindow> window;
};

}  // namespace quillary
