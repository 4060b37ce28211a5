#include <QAbstractButton>
#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <memory>

#include "app/book_window.h"
#include "app/main_frame.h"
#include "graphs/chart_viewer.h"
#include "kit/toc_button.h"
#include "pages/detail_window.h"
#include "resources/templates/categories_dlg_ids.h"
#include "support/document_support.h"
#include "support/grab.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using testing::Bytes;

// The usual desktop keys beside the program's own letters.
class DesktopKeysTest : public testing::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        Bytes b;
        b.dataHeader().u16(3).u16(3).u16(1);
        for (const char* name : {"Ann", "Bert", "Carla"}) b.record({name, "Lee", "93/09/29"});
        testing::writeFile(path("DATA.dat"), b.u8(1));
        m_context.workingDirectory = dirPath();
        m_frame = std::make_unique<MainFrame>(m_context);
        m_frame->show();
        m_frame->activateWindow();
        // The window has to be active before the focus is set, since shortcuts are matched against
        // the active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame.get()));
        book().tocButton(0)->setFocus();
    }
    void TearDown() override {
        // The Ctrl+Q tests have already shut the frame down by now, so it is closed here just for
        // the others.
        if (!m_frame->hasShutDown()) m_frame->close();
        m_frame.reset();
        WidgetTest::TearDown();
    }
    BookWindow& book() { return *m_frame->bookWindow(); }
    DetailWindow* pages() { return m_frame->recordPages(); }
    void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        QTest::keyClick(w, k, modifiers);
    }
    // The record pages at the first record, the focus on its First Name.
    DetailWindow& openPages() {
        m_frame->openRecordPages(0);
        pages()->field(0)->setFocus();
        return *pages();
    }

    AppContext m_context{script()};
    std::unique_ptr<MainFrame> m_frame;
};

TEST_F(DesktopKeysTest, CtrlFSearchesFromEitherWindow) {
    for (bool onPages : {false, true}) {
        QWidget* focus = onPages ? openPages().field(0) : book().tocButton(0);
        // The answer is queued before the key press because the search dialog runs modally inside
        // it.
        script().onNextModal([](QDialog& d) { d.reject(); });
        key(focus, Qt::Key_F);
        EXPECT_EQ(script().modalsRun().back(), "Search") << onPages;
    }
    EXPECT_EQ(script().modalsRun().size(), 2u);
}

TEST_F(DesktopKeysTest, CtrlNOpensANewRecordFromTheBookWindowAndOnThePages) {
    key(book().tocButton(0), Qt::Key_N);
    ASSERT_TRUE(m_frame->recordPagesActive());
    // The new record follows the last: the right page of the second spread.
    EXPECT_EQ(pages()->leftIndex(), 2);
    pages()->field(0)->setFocus();
    // Going back to the first spread brings the left index to 0, so the second Ctrl+N has a
    // visible move to make.
    pages()->command(DetailWindow::kFirst);
    EXPECT_EQ(pages()->leftIndex(), 0);
    key(pages()->field(0), Qt::Key_N);
    EXPECT_EQ(pages()->leftIndex(), 2);
}

TEST_F(DesktopKeysTest, CtrlSSavesFromTheRecordPagesAndF3FindsNext) {
    DetailWindow& p = openPages();
    ASSERT_FALSE(QFile::exists(path("DATA.$$$")));
    key(p.field(0), Qt::Key_S);
    EXPECT_TRUE(QFile::exists(path("DATA.$$$")));
    // No search text has been given yet, so F3 complains. The single message also shows that
    // saving reported nothing.
    key(p.field(0), Qt::Key_F3, Qt::NoModifier);
    ASSERT_EQ(script().messages().size(), 1u);
    EXPECT_EQ(script().messages()[0].text, "No text specified!");
}

TEST_F(DesktopKeysTest, CtrlPEIPrintExportAndImportFromTheBookWindow) {
    const struct {
        Qt::Key key;
        const char* dialog;
    } cases[] = {
        {Qt::Key_P, "PRINT OPTIONS"},
        {Qt::Key_E, "Export/Import Options"},
        {Qt::Key_I, "Export/Import Options"},
    };
    for (const auto& c : cases) {
        script().onNextModal([](QDialog& d) { d.reject(); });
        key(book().tocButton(0), c.key);
        ASSERT_EQ(script().modalsRun().size(), 1u) << c.dialog;
        EXPECT_EQ(script().modalsRun()[0], c.dialog);
        script().verifyAndReset();
    }
}

TEST_F(DesktopKeysTest, CtrlGOpensTheChartViewer) {
    key(book().tocButton(0), Qt::Key_G);
    const QList<ChartViewer*> viewers = m_frame->findChildren<ChartViewer*>();
    ASSERT_EQ(viewers.size(), 1);
    script().takeMessages();  // no chart1.bmp here
    viewers[0]->close();
}

TEST_F(DesktopKeysTest, TheBookWindowsButtonsNameTheirKeysInTheirTooltips) {
    const struct {
        int id;
        const char* ending;
    } cases[] = {
        {117, " (Ctrl+P)"}, {265, " (Ctrl+E)"}, {266, " (Ctrl+I)"},
        {804, " (Ctrl+G)"}, {113, " (Ctrl+F)"}, {131, " (Ctrl+N)"},
    };
    for (const auto& c : cases) {
        auto* button = m_frame->findChild<QAbstractButton*>(QStringLiteral("id%1").arg(c.id));
        ASSERT_TRUE(button) << c.id;
        EXPECT_TRUE(button->toolTip().endsWith(QLatin1String(c.ending)))
            << c.id << " " << button->toolTip().toStdString();
    }
    auto* exportButton = m_frame->findChild<QAbstractButton*>(QStringLiteral("id265"));
    EXPECT_EQ(exportButton->toolTip(),
              "This function allows you to Export the contents of the entire Book to a text "
              "file. (Ctrl+E)");
}

TEST_F(DesktopKeysTest, CtrlQOnTheBookWindowExitsAsTheExitButton) {
    key(book().tocButton(0), Qt::Key_Q);
    EXPECT_TRUE(m_frame->hasShutDown());
}

TEST_F(DesktopKeysTest, CtrlQOnTheRecordPagesClosesThemFirst) {
    DetailWindow& p = openPages();
    key(p.field(0), Qt::Key_Q);
    EXPECT_FALSE(m_frame->recordPagesActive());
    // The shutdown may come after the key event has returned, so this keeps processing events
    // until it happens or time runs out.
    QTRY_VERIFY(m_frame->hasShutDown());
}

TEST_F(DesktopKeysTest, CtrlZUndoesTheLastChangeAndShowsItsRecordOnTheTableOfContents) {
    BookDocument& document = book().document();
    const RecordId carla = book().book().at(2).id();
    document.apply(edits::Delete{{carla}});
    ASSERT_EQ(book().book().count(), 2);

    key(book().tocButton(0), Qt::Key_Z);
    ASSERT_EQ(book().book().count(), 3);
    EXPECT_EQ(book().book().at(2).id(), carla);
    EXPECT_EQ(book().tocButton(2)->caption(), "Carla");
    EXPECT_TRUE(book().tocButton(2)->hasFocus());

    key(book().tocButton(2), Qt::Key_Y);  // redo
    EXPECT_EQ(book().book().count(), 2);
    key(book().tocButton(0), Qt::Key_Z);
    key(book().tocButton(0), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);  // redo
    EXPECT_EQ(book().book().count(), 2);

    // Nothing left to redo: a beep, and the book stays as it is.
    const int beeps = script().beeps();
    key(book().tocButton(0), Qt::Key_Y);
    EXPECT_EQ(script().beeps(), beeps + 1);
    EXPECT_EQ(book().book().count(), 2);
    EXPECT_TRUE(script().messages().empty());
}

TEST_F(DesktopKeysTest, OnThePagesCtrlZUndoesAFieldsTypingFirstThenTheLastChangeToTheBook) {
    BookDocument& document = book().document();
    const RecordId bert = book().book().at(1).id();
    document.apply(edits::Delete{{bert}});
    DetailWindow& p = openPages();
    auto* lastName = qobject_cast<QLineEdit*>(p.field(1));
    ASSERT_TRUE(lastName);
    lastName->setFocus();
    lastName->end(false);
    QTest::keyClicks(lastName, "x");
    ASSERT_EQ(lastName->text(), "Leex");

    key(lastName, Qt::Key_Z);
    EXPECT_EQ(lastName->text(), "Lee");
    EXPECT_EQ(book().book().count(), 2);  // the field's own typing only

    key(lastName, Qt::Key_Z);  // the field has nothing left: the Delete is undone
    ASSERT_EQ(book().book().count(), 3);
    EXPECT_EQ(book().book().at(1).id(), bert);
    EXPECT_EQ(p.leftIndex(), 0);
    EXPECT_EQ(qobject_cast<QLineEdit*>(p.field(DetailWindow::kFieldsPerPage))->text(), "Bert");
    EXPECT_TRUE(p.field(DetailWindow::kFieldsPerPage)->hasFocus());
}

TEST_F(DesktopKeysTest, AnUndoneRecordTheFilterHidesStaysHiddenAndTheUserIsTold) {
    BookDocument& document = book().document();
    const RecordId ann = book().book().at(0).id();
    document.apply(edits::Delete{{ann}});
    // Every other record is hidden, and Ann would be.
    testing::hideFailing(document, [](const PersonRecord&) { return false; });
    for (int n = 1; n <= 3; ++n) testing::selectForFilter(document, n, {"Nowhere"});

    key(book().tocButton(0), Qt::Key_Z);
    EXPECT_EQ(book().book().count(), 0);
    EXPECT_EQ(book().book().totalCount(), 3);
    ASSERT_EQ(script().messages().size(), 1u);
    EXPECT_EQ(script().messages()[0].text,
              "The record is back in the book, but the filter in force hides it.");
    EXPECT_EQ(script().messages()[0].caption, "INFORMATION");
}

TEST_F(DesktopKeysTest, CtrlDListsTheDeletedRecordsNewestFirstAndRestoresTheChosenAsOneStep) {
    BookDocument& document = book().document();
    const RecordId carla = book().book().at(2).id();
    document.apply(edits::Delete{{book().book().at(0).id()}});
    document.apply(edits::Delete{{carla}});
    QStringList shown;
    script().onNextModal([&](QDialog& d) {
        auto* list = d.findChild<QListWidget*>(QStringLiteral("id101"));
        for (int row = 0; row < list->count(); ++row) shown << list->item(row)->text();
        testing::grabAndKeep(d, QStringLiteral("DELETED_DLG"));
        list->setCurrentRow(0);
        d.findChild<QAbstractButton*>(QStringLiteral("id102"))->click();
    });
    key(book().tocButton(0), Qt::Key_D);
    ASSERT_EQ(script().modalsRun().back(), "DELETED RECORDS");
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].endsWith("   Carla Lee")) << shown[0].toStdString();
    EXPECT_TRUE(shown[1].endsWith("   Ann Lee"));
    EXPECT_EQ(QDateTime::fromString(shown[0].left(19), "yyyy-MM-dd HH:mm:ss").isValid(), true);

    ASSERT_EQ(book().book().count(), 2);
    EXPECT_EQ(book().book().at(1).id(), carla);
    EXPECT_TRUE(book().tocButton(1)->hasFocus());
    EXPECT_EQ(document.deletedRecords().records().size(), 1u);

    key(book().tocButton(1), Qt::Key_Z);  // the restore is one step
    EXPECT_EQ(book().book().count(), 1);
    EXPECT_EQ(document.deletedRecords().records().size(), 2u);
}

TEST_F(DesktopKeysTest, AChangeOfTheListsIsOneStepOfTheHistory) {
    DetailWindow& p = openPages();
    BookDocument& document = book().document();
    ASSERT_FALSE(document.lists().list(1).contains("West"));
    script().onNextModal([](QDialog& d) {
        d.findChild<QLineEdit*>(QStringLiteral("id%1").arg(ids::CategoriesDlg::kNewItem))
            ->setText("West");
        d.findChild<QAbstractButton*>(QStringLiteral("id%1").arg(ids::CategoriesDlg::kAdd))
            ->click();
        d.findChild<QAbstractButton*>(QStringLiteral("id%1").arg(ids::CategoriesDlg::kOk))->click();
    });
    p.command(DetailWindow::kLists);
    ASSERT_TRUE(document.lists().list(1).contains("West"));
    p.field(0)->setFocus();
    key(p.field(0), Qt::Key_Z);
    EXPECT_FALSE(document.lists().list(1).contains("West"));
    key(p.field(0), Qt::Key_Y);
    EXPECT_TRUE(document.lists().list(1).contains("West"));
}

}  // namespace
}  // namespace quillary
