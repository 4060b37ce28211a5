#include "kit/help_table.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <set>

#include "kit/dialog_template.h"
#include "kit/help_box.h"
#include "kit/right_click_help.h"
#include "kit/shaded_panel.h"
#include "kit/template_dialog.h"
#include "support/grab.h"
#include "support/test_support.h"

namespace quillary {
namespace {

// Controls of the help-enabled windows that explain nothing: the table-of-contents buttons
// after the first, and the hidden today's-date buttons of the record pages.
std::set<int> withoutHelp(const QString& window) {
    std::set<int> ids;
    if (window == "BOOK_DLG") {
        // Both ends count, which makes 27 buttons. An id listed here must have no box, so giving
        // one of them help means taking it out of this list.
        for (int id = 161; id <= 187; ++id) ids.insert(id);
    }
    if (window == "DETAIL_DLG") ids = {140, 141};
    return ids;
}

// The controls a user presses or types into.
bool isOperated(const ControlTemplate& c) {
    using K = ControlKind;
    switch (c.kind) {
        case K::Button:
        case K::Bitmap:
        case K::Edit:
        case K::Combo:
        case K::Check:
        case K::Radio:
        case K::List:
            // The lowest ids are left out; 1 is the OK button in the dialogs built here.
            return c.id > 2;
        case K::Custom:
            // Custom controls are told apart by class name, since their kind does not say whether
            // the user can operate them; the Spine is not.
            return c.id > 2 && c.className != "Spine";
        default:
            return false;
    }
}

TEST(HelpTable, EveryHelpEnabledControlHasItsBoxAndEveryBoxItsControl) {
    const HelpTable& table = HelpTable::program();
    ASSERT_FALSE(table.windows().empty());
    // Collects the boxes reached from some window, as a control's box or a background's, for the
    // check at the end that no box is left unused.
    std::set<int> opened;
    for (const auto& [name, help] : table.windows()) {
        SCOPED_TRACE(name.toStdString());
        const DialogTemplate* tmpl = findDialogTemplate(name);
        ASSERT_NE(tmpl, nullptr);
        // A background of 0 means that the window's background opens nothing.
        if (help.background) opened.insert(help.background);
        // From table to template: each control named must exist in the dialog, and the box it
        // opens must exist in the table.
        for (auto it = help.boxOf.cbegin(); it != help.boxOf.cend(); ++it) {
            EXPECT_NE(tmpl->control(it.key()), nullptr) << "no control " << it.key();
            EXPECT_NE(table.box(it.value()), nullptr) << "no box " << it.value();
            opened.insert(it.value());
        }
        const std::set<int> none = withoutHelp(name);
        for (const ControlTemplate& c : tmpl->controls) {
            if (!isOperated(c)) continue;
            // Exactly one of the two must hold: the control has a box, or it is listed as having
            // none. If both or neither are true the sides are equal and the check fails, and the
            // message says which case it was.
            EXPECT_NE(help.boxOf.contains(c.id), none.count(c.id) == 1)
                << "control " << c.id << (none.count(c.id) ? " has a box" : " has no box");
        }
    }
    for (const auto& [id, box] : table.boxes()) {
        EXPECT_EQ(opened.count(id), 1u) << "box " << id << " is opened by no control";
    }
}

// One faulty table and the full message it must give. The name becomes part of the test's name, so
// letters and digits only.
struct BadTable {
    const char* name;
    const char* json;
    const char* error;
};

class HelpTableErrors : public ::testing::TestWithParam<BadTable> {};

TEST_P(HelpTableErrors, AreRefusedWithTheirReason) {
    QString error;
    EXPECT_FALSE(HelpTable::parse(GetParam().json, &error));
    EXPECT_EQ(error, GetParam().error);
}

// In "controls", a number stands for a control that opens the box of the same number; "opens" maps
// a control to a box with another one. So {"7": 9} fails because there is no box 9, and control 5
// is given twice when it stands in both. A box may have 1 to 5 texts, and both 0 and 6 are tried.
// Borrowing with "textsOf" fails if the box named is not there.
INSTANTIATE_TEST_SUITE_P(
    Rows, HelpTableErrors,
    ::testing::Values(
        BadTable{"NotJson", "{", "help table: not a JSON object"},
        BadTable{"IdNotANumber", R"({"boxes": {"x1": {"caption": "A", "texts": ["a"]}}})",
                 "help table: box id x1 is not a number"},
        BadTable{"NoCaption", R"({"boxes": {"5": {"texts": ["a"]}}})",
                 "help table: box 5 has no caption"},
        BadTable{"NoText", R"({"boxes": {"5": {"caption": "A", "texts": []}}})",
                 "help table: box 5 has 0 texts, not 1 to 5"},
        BadTable{"SixTexts",
                 R"({"boxes": {"5": {"caption": "A", "texts": ["1","2","3","4","5","6"]}}})",
                 "help table: box 5 has 6 texts, not 1 to 5"},
        BadTable{"TextsOfAMissingBox", R"({"boxes": {"5": {"caption": "A", "textsOf": 6}}})",
                 "help table: box 5 takes the texts of a box with none"},
        BadTable{"ControlOpensNoBox",
                 R"({"boxes": {"5": {"caption": "A", "texts": ["a"]}},
                     "windows": {"W": {"controls": [5], "opens": {"7": 9}}}})",
                 "help table: W: control 7 opens no box of the table"},
        BadTable{"ControlTwice",
                 R"({"boxes": {"5": {"caption": "A", "texts": ["a"]}},
                     "windows": {"W": {"controls": [5], "opens": {"5": 5}}}})",
                 "help table: W: control 5 is given twice"},
        BadTable{"BackgroundOpensNoBox",
                 R"({"boxes": {"5": {"caption": "A", "texts": ["a"]}},
                     "windows": {"W": {"background": 8}}})",
                 "help table: W: the background opens no box of the table"}),
    [](const auto& info) { return std::string(info.param.name); });

// Box 6 keeps its own caption and takes just the texts of box 5. Control 15 opens box 5 through
// "opens", and asking for an unknown window gives null.
TEST(HelpTable, ABoxCanShowTheTextsOfAnother) {
    const auto table = HelpTable::parse(R"({"boxes": {
        "5": {"caption": "FIVE", "texts": ["a", "b"]}, "6": {"caption": "SIX", "textsOf": 5}},
        "windows": {"W": {"background": 6, "controls": [5], "opens": {"15": 5}}}})");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->box(6)->caption, "SIX");
    EXPECT_EQ(table->box(6)->texts, (QStringList{"a", "b"}));
    EXPECT_EQ(table->window("W")->background, 6);
    EXPECT_EQ(table->window("W")->boxOf.value(15), 5);
    EXPECT_EQ(table->window("X"), nullptr);
}

class HelpBoxLayout : public testing::WidgetTest {};

TEST_F(HelpBoxLayout, EveryBoxShowsItsTextsWholeInsideItsPanelAboveOk) {
    for (const auto& [id, text] : HelpTable::program().boxes()) {
        SCOPED_TRACE(id);
        HelpBox box(id);
        testing::grabAndKeep(box, QStringLiteral("HELP_BOX_%1").arg(id));
        EXPECT_EQ(box.windowTitle(), text.caption);
        // The labels' geometry is compared with the panel's directly, which holds because both are
        // measured in the same parent's coordinates.
        const QRect panel = box.findChild<ShadedPanel*>()->geometry();
        QStringList shown;
        for (QLabel* label : box.findChildren<QLabel*>()) {
            shown << label->text();
            EXPECT_TRUE(panel.contains(label->geometry()));
            // Word-wrapped, the text needs no more height than it has.
            EXPECT_LE(label->heightForWidth(label->width()), label->height())
                << label->text().toStdString();
        }
        // Compared as a list, so a missing text, an extra one or a changed order all fail.
        EXPECT_EQ(shown, text.texts);
        const QRect ok = box.findChild<QPushButton*>("id1")->geometry();
        EXPECT_GT(ok.top(), panel.bottom());
        EXPECT_TRUE(box.rect().contains(ok));
    }
}

class HelpKeys : public testing::WidgetTest {};

TEST_F(HelpKeys, F1PressesADialogsHelpButton) {
    const auto tmpl =
        parseDialogTemplate(R"({"name": "SAMPLE", "caption": "Sample", "size": [100, 40],
        "controls": [{"id": 998, "kind": "bitmap", "text": "&Help", "rect": [4, 4, 30, 14]},
                     {"id": 1, "kind": "bitmap", "text": "&OK", "rect": [40, 4, 30, 14]}]})");
    ASSERT_TRUE(tmpl);
    TemplateDialog dialog(*tmpl);
    dialog.show();
    dialog.activateWindow();
    // Key handling depends on the focus, so the test waits until the window is really active
    // before it sends F1.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QSignalSpy help(dialog.findChild<QPushButton*>("id998"), &QPushButton::clicked);
    // The key goes to OK and not to Help, which shows that the dialog itself passes F1 on to the
    // button with id 998.
    QTest::keyClick(dialog.findChild<QPushButton*>("id1"), Qt::Key_F1);
    EXPECT_EQ(help.size(), 1);
    dialog.reject();
}

class RightClickHelpTest : public testing::WidgetTest {};

// A part of a control that takes every mouse press itself, as an edit field does.
struct GreedyPart : QWidget {
    using QWidget::QWidget;
    // An accepted press does not travel on to the parent, so help that waited for it at the
    // control would miss it.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
};

TEST_F(RightClickHelpTest, APartAddedToAControlLaterOpensTheControlsBox) {
    QWidget window;
    auto* field = new QWidget(&window);
    field->setObjectName("id5");
    field->setGeometry(10, 10, 80, 20);
    WindowHelp help;
    help.boxOf.insert(5, 110);
    new RightClickHelp(script(), window, help);
    auto* part = new GreedyPart(field);
    part->setGeometry(0, 0, 40, 20);
    window.show();
    script().onNextModal([](QDialog& box) {
        EXPECT_EQ(box.windowTitle(), "PAGE DOWN");
        box.accept();
    });
    QTest::mouseClick(part, Qt::RightButton, {}, QPoint(5, 5));
    // Off every control, on a window whose background has no box: nothing.
    QTest::mouseClick(&window, Qt::RightButton, {}, QPoint(150, 80));
    EXPECT_EQ(script().modalsRun(), std::vector<QString>{"PAGE DOWN"});
}

TEST(HelpTable, TheWindowsHelpNamesTheDesktopKeysWithoutUnderlinedLetters) {
    // The keys of the README's table that no caption shows, in the help of the window they
    // work in: the table of contents (its background box) and the record pages.
    const struct {
        int box;
        std::vector<QString> keys;
    } cases[] = {
        {134, {"Ctrl+P", "Ctrl+E", "Ctrl+I", "Ctrl+G", "Ctrl+Z", "Ctrl+Y", "Ctrl+D", "Ctrl+L"}},
        {133, {"Ctrl+Z", "Ctrl+Y"}},
    };
    for (const auto& c : cases) {
        const HelpBoxText* box = HelpTable::program().box(c.box);
        ASSERT_NE(box, nullptr) << c.box;
        const QString texts = box->texts.join(u' ');
        for (const QString& key : c.keys) {
            EXPECT_TRUE(texts.contains(key)) << c.box << " lacks " << key.toStdString();
        }
    }
}

TEST(HelpTooltip, IsTheFirstLineOrSentenceOfTheFirstText) {
    // The line break and the first full stop fall together here, and the tooltip ends before the
    // second line.
    EXPECT_EQ(helpTooltip("Exit push button terminates the application.\nAll data will be saved."),
              "Exit push button terminates the application.");
    EXPECT_EQ(helpTooltip("PgDn push button displays the next page of data. Pressing Alt-D."),
              "PgDn push button displays the next page of data.");
    // The point in 3.5 has no space after it, so it does not end a sentence and the text stays
    // whole.
    EXPECT_EQ(helpTooltip("Lists of 3.5 items"), "Lists of 3.5 items");
}

}  // namespace
}  // namespace quillary
