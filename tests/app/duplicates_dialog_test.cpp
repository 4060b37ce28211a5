#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <memory>

#include "app/book_window.h"
#include "app/main_frame.h"
#include "core/ansi_text.h"
#include "document/duplicate_decisions.h"
#include "kit/template_dialog.h"
#include "kit/toc_button.h"
#include "resources/templates/duplicates_dlg_ids.h"
#include "support/grab.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using testing::Bytes;
namespace D = ids::DuplicatesDlg;

template <typename T = QWidget>
T* child(QDialog& d, int id) {
    return d.findChild<T*>(QStringLiteral("id%1").arg(id));
}
void click(QDialog& d, int id) { child<QAbstractButton>(d, id)->click(); }
QString pairText(QDialog& d) { return child<QLabel>(d, D::kPair)->text(); }

// Two likely pairs among five records: Ann Lee twice (same e-mail, phone and date, the second
// with a division) and Carl Ray twice (same e-mail and date).
class DuplicatesDialogTest : public testing::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        Bytes b;
        b.dataHeader().u16(5).u16(5).u16(1);
        b.record({"Ann", "Lee", "93/09/29", "", "", "", "555-1234", "", "ann@x", "first"});
        b.record({"Bert", "Lee", "93/09/29"});
        b.record({"Ann", "Lee", "93/09/29", "North", "", "", "5551234", "", "ANN@X", "second"});
        b.record({"Carl", "Ray", "94/01/02", "", "", "", "", "", "c@x"});
        b.record({"Carl", "Ray", "94/01/02", "", "", "", "", "", "C@X"});
        testing::writeFile(path("DATA.dat"), b.u8(1));
        m_context.workingDirectory = dirPath();
        m_frame = std::make_unique<MainFrame>(m_context);
        m_frame->show();
        m_frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame.get()));
        book().tocButton(0)->setFocus();
    }
    void TearDown() override {
        if (!m_frame->hasShutDown()) m_frame->close();
        m_frame.reset();
        WidgetTest::TearDown();
    }
    BookWindow& book() { return *m_frame->bookWindow(); }
    // Ctrl+U from the first table-of-contents button, the window run by `script`.
    void openDuplicates(std::function<void(QDialog&)> run) {
        script().onNextModal(std::move(run));
        QTest::keyClick(book().tocButton(0), Qt::Key_U, Qt::ControlModifier);
    }
    std::vector<std::string> textsOf(const char* first, const char* description) {
        const Book& b = book().book();
        for (int i = 0; i < b.count(); ++i) {
            if (b.at(i).text(FieldId::FirstName) == first &&
                b.at(i).text(FieldId::Description) == description)
                return b.at(i).texts();
        }
        return {};
    }

    AppContext m_context{script()};
    std::unique_ptr<MainFrame> m_frame;
};

TEST_F(DuplicatesDialogTest, ShowsThePairSideBySideWithTheDifferencesMarked) {
    openDuplicates([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "DUPLICATES");
        EXPECT_EQ(pairText(d), "Pair 1 of 2: same e-mail, same phone, same date");
        const QStringList first = {"Ann", "Lee",      "93/09/29", "",      "",
                                   "",    "555-1234", "",         "ann@x", "first"};
        const QStringList second = {"Ann", "Lee",     "93/09/29", "North", "",
                                    "",    "5551234", "",         "ANN@X", "second"};
        for (int f = 0; f < kFieldCount; ++f) {
            EXPECT_EQ(child<QLabel>(d, D::kFirstValue + f)->text(), first[f]) << f;
            EXPECT_EQ(child<QLabel>(d, D::kSecondValue + f)->text(), second[f]) << f;
            EXPECT_EQ(child<QLabel>(d, D::kDiffers + f)->text(), first[f] == second[f] ? "" : "*")
                << f;
            // The kept record's value by default, the other offered beside it; where the kept
            // record holds nothing, the other's value.
            auto* keep = child<QComboBox>(d, D::kKeep + f);
            EXPECT_EQ(keep->currentText(), first[f].isEmpty() ? second[f] : first[f]) << f;
            EXPECT_EQ(keep->count(), first[f] == second[f] ? 1 : 2) << f;
        }
        EXPECT_EQ(child(d, D::kKeep + 3)->accessibleName(), "Division to keep");
        EXPECT_EQ(child(d, D::kMerge)->accessibleName(), "Merge");
        EXPECT_EQ(child(d, D::kNotSame)->accessibleName(), "Not the same person");
        EXPECT_EQ(child<QLabel>(d, D::kFirstLabel + 3)->buddy(), child(d, D::kKeep + 3));

        const QImage grab = testing::grabAndKeep(d, QStringLiteral("DUPLICATES_DLG"));
        const QColor ink = d.palette().color(QPalette::WindowText);
        const QColor paper = d.palette().color(QPalette::Window);
        auto inked = [&](int id) {
            const QRect r = child(d, id)->geometry();
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if (testing::isInked(grab.pixelColor(x, y), ink, paper)) return true;
            return false;
        };
        EXPECT_FALSE(inked(D::kDiffers + 0));  // the first names are the same
        EXPECT_TRUE(inked(D::kDiffers + 3));   // the division differs
        click(d, TemplateDialog::kCancel);
    });
    ASSERT_EQ(script().modalsRun().back(), "DUPLICATES");
    EXPECT_TRUE(book().tocButton(0)->hasFocus());
}

TEST_F(DuplicatesDialogTest, MergeKeepsTheChosenValuesAsOneStepAndMovesOn) {
    openDuplicates([&](QDialog& d) {
        child<QComboBox>(d, D::kKeep + 3)->setCurrentIndex(1);                   // North
        child<QComboBox>(d, D::kKeep + 9)->setEditText(QStringLiteral("both"));  // typed
        click(d, D::kMerge);
        EXPECT_EQ(pairText(d), "Pair 1 of 1: same e-mail, same date");
        click(d, D::kMerge);
        EXPECT_EQ(pairText(d), "No more likely duplicates.");
        EXPECT_FALSE(child(d, D::kMerge)->isEnabled());
        EXPECT_FALSE(child(d, D::kNotSame)->isEnabled());
        click(d, TemplateDialog::kCancel);
    });
    const Book& b = book().book();
    ASSERT_EQ(b.count(), 3);
    EXPECT_EQ(textsOf("Ann", "both"),
              (std::vector<std::string>{"Ann", "Lee", "93/09/29", "North", "", "", "555-1234", "",
                                        "ann@x", "both"}));
    EXPECT_EQ(book().document().deletedRecords().records().size(), 2u);
    EXPECT_TRUE(book().tocButton(0)->hasFocus());

    QTest::keyClick(book().tocButton(0), Qt::Key_Z, Qt::ControlModifier);  // each merge one step
    EXPECT_EQ(b.count(), 4);
    QTest::keyClick(book().tocButton(0), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(b.count(), 5);
    EXPECT_EQ(textsOf("Ann", "first")[3], "");
    EXPECT_EQ(book().document().deletedRecords().records().size(), 0u);
}

TEST_F(DuplicatesDialogTest, NextPreviousAndNotTheSamePerson) {
    struct Case {
        std::vector<int> clicks;
        const char* shown;
        bool previous;
        bool next;
    };
    const Case cases[] = {
        {
            {},
            "Pair 1 of 2: same e-mail, same phone, same date",
            false,
            true,
        },
        {
            {D::kNext},
            "Pair 2 of 2: same e-mail, same date",
            true,
            false,
        },
        {{D::kNext, D::kPrevious}, "Pair 1 of 2: same e-mail, same phone, same date", false, true},
        {
            {D::kPrevious},
            "Pair 1 of 2: same e-mail, same phone, same date",
            false,
            true,
        },
        {
            {D::kNotSame},
            "Pair 1 of 1: same e-mail, same date",
            false,
            false,
        },
        {{D::kNext, D::kNotSame}, "Pair 1 of 1: same e-mail, same phone, same date", false, false},
        {
            {D::kNotSame, D::kNotSame},
            "No more likely duplicates.",
            false,
            false,
        },
    };
    for (const Case& c : cases) {
        QFile::remove(path("DATA.dup"));
        openDuplicates([&](QDialog& d) {
            for (int id : c.clicks) click(d, id);
            EXPECT_EQ(pairText(d), c.shown) << c.shown;
            EXPECT_EQ(child(d, D::kPrevious)->isEnabled(), c.previous) << c.shown;
            EXPECT_EQ(child(d, D::kNext)->isEnabled(), c.next) << c.shown;
            click(d, TemplateDialog::kCancel);
        });
        EXPECT_EQ(book().book().count(), 5);
    }
}

TEST_F(DuplicatesDialogTest, APairCalledTwoPeopleIsRememberedAndNotOfferedAgain) {
    openDuplicates([&](QDialog& d) {
        click(d, D::kNotSame);
        click(d, TemplateDialog::kCancel);
    });
    DuplicateDecisions decisions;
    ASSERT_FALSE(decisions.open(path("DATA.dat")));
    EXPECT_EQ(decisions.pairs().size(), 1u);

    openDuplicates([&](QDialog& d) {
        EXPECT_EQ(pairText(d), "Pair 1 of 1: same e-mail, same date");
        click(d, D::kNotSame);
        click(d, TemplateDialog::kCancel);
    });
    // Nothing left to offer: the window says so instead of opening.
    QTest::keyClick(book().tocButton(0), Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(script().modalsRun().size(), 2u);
    ASSERT_EQ(script().messages().size(), 1u);
    EXPECT_EQ(script().messages()[0].text, "The book has no likely duplicates.");
    EXPECT_EQ(script().messages()[0].caption, "DUPLICATES");
    EXPECT_TRUE(book().tocButton(0)->hasFocus());
}

TEST_F(DuplicatesDialogTest, EveryControlIsReachedByItsUnderlinedLetter) {
    const struct {
        Qt::Key letter;
        int id;
    } cases[] = {
        {Qt::Key_F, D::kKeep + 0}, {Qt::Key_L, D::kKeep + 1}, {Qt::Key_E, D::kKeep + 2},
        {Qt::Key_D, D::kKeep + 3}, {Qt::Key_A, D::kKeep + 4}, {Qt::Key_S, D::kKeep + 5},
        {Qt::Key_H, D::kKeep + 6}, {Qt::Key_X, D::kKeep + 7}, {Qt::Key_I, D::kKeep + 8},
        {Qt::Key_R, D::kKeep + 9},
    };
    openDuplicates([&](QDialog& d) {
        d.show();
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &d; }, 2000));
        child(d, D::kKeep + 9)->setFocus();
        for (const auto& c : cases) {
            QTest::keyClick(QApplication::focusWidget(), c.letter, Qt::AltModifier);
            EXPECT_TRUE(child(d, c.id)->hasFocus()) << c.id;
        }
        // A button's letter presses it visibly, which takes a moment.
        const auto press = [&](Qt::Key key, const char* shown) {
            QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
            EXPECT_TRUE(QTest::qWaitFor([&] { return pairText(d) == shown; }, 2000)) << shown;
        };
        press(Qt::Key_N, "Pair 2 of 2: same e-mail, same date");
        press(Qt::Key_P, "Pair 1 of 2: same e-mail, same phone, same date");
        press(Qt::Key_O, "Pair 1 of 1: same e-mail, same date");
        press(Qt::Key_M, "No more likely duplicates.");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return d.result() == QDialog::Rejected; }, 2000));
    });
    EXPECT_EQ(book().book().count(), 4);
    // The book window, active again, has the keyboard on the button it was opened from.
    m_frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame.get()));
    EXPECT_TRUE(book().tocButton(0)->hasFocus());
}

}  // namespace
}  // namespace quillary
