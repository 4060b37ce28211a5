#include "kit/dialog_template.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>
#include <vector>

#include "kit/bitmap_button.h"
#include "kit/shaded_panel.h"
#include "support/test_support.h"

namespace quillary {
namespace {

// Seven controls, of which the last has no id and a rect of zero size, meaning that the label
// sizes itself to its text. Ids 101 and 102 share radio group a, while 103 stands alone in b.
const char* kSample = R"({
  "name": "SAMPLE", "caption": "Sample", "size": [100, 50], "font": ["MS Sans Serif", 8],
  "controls": [
    {"id": 127, "kind": "shade", "text": "Frame", "rect": [2, 2, 96, 30]},
    {"id": 100, "kind": "edit", "rect": [4, 10, 40, 12], "limit": 12, "flags": ["password"], "name": "Enter password:"},
    {"id": 101, "kind": "radio", "text": "&One", "group": "a", "rect": [50, 10, 30, 10]},
    {"id": 102, "kind": "radio", "text": "Two", "group": "a", "rect": [50, 20, 30, 10]},
    {"id": 103, "kind": "radio", "text": "Three", "group": "b", "rect": [50, 30, 30, 10]},
    {"id": 1, "kind": "bitmap", "text": "&OK", "rect": [10, 36, 30, 12], "flags": ["default", "disabled"]},
    {"kind": "text", "text": "Label", "rect": [4, 36, 0, 0]}
  ]})";

TEST(DialogTemplate, ParsesAndBuildsEveryControlById) {
    auto tmpl = parseDialogTemplate(kSample);
    ASSERT_TRUE(tmpl);
    EXPECT_EQ(tmpl->caption, "Sample");
    EXPECT_EQ(tmpl->size, QSize(100, 50));
    QWidget host;
    const auto controls = buildControls(host, *tmpl);
    EXPECT_EQ(controls.size(), 6);
    EXPECT_EQ(host.windowTitle(), "Sample");
    const DialogUnits du(host.font());
    EXPECT_EQ(host.size(), QSize(du.x(100), du.y(50)));

    auto* edit = qobject_cast<QLineEdit*>(controls.value(100));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->objectName(), "id100");
    EXPECT_EQ(edit->maxLength(), 12);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit->accessibleName(), "Enter password:");
    // In its window's place, held by the titled panel it lies in.
    EXPECT_EQ(QRect(edit->mapTo(&host, QPoint(0, 0)), edit->size()), du.rect(QRect(4, 10, 40, 12)));

    auto* ok = qobject_cast<QPushButton*>(controls.value(1));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_EQ(ok->accessibleName(), "OK");
    EXPECT_NE(qobject_cast<BitmapButton*>(ok), nullptr) << "bitmap controls get painted faces";
    EXPECT_NE(qobject_cast<ShadedPanel*>(controls.value(127)), nullptr);
}

// All three buttons have the same parent, where Qt by default lets one radio button be checked
// among all siblings. Checking 102 last has to clear 101 in its own group a and leave 103 in group
// b alone.
TEST(DialogTemplate, RadioGroupsAreExclusiveByName) {
    auto tmpl = parseDialogTemplate(kSample);
    QWidget host;
    const auto controls = buildControls(host, *tmpl);
    auto radio = [&](int id) { return qobject_cast<QRadioButton*>(controls.value(id)); };
    radio(101)->setChecked(true);
    radio(103)->setChecked(true);
    radio(102)->setChecked(true);
    EXPECT_FALSE(radio(101)->isChecked());
    EXPECT_TRUE(radio(103)->isChecked());
}

// Text that is not JSON, a template without size and controls, and a control with neither kind nor
// rect. No error pointer is passed, so it is optional.
TEST(DialogTemplate, MalformedTextIsRefused) {
    EXPECT_FALSE(parseDialogTemplate("{"));
    EXPECT_FALSE(parseDialogTemplate(R"({"name": "X"})"));
    EXPECT_FALSE(parseDialogTemplate(R"({"name": "X", "size": [1, 1], "controls": [{"id": 1}]})"));
}

TEST(DialogTemplate, KindsAndFlagsAreTyped) {
    auto tmpl = parseDialogTemplate(kSample);
    ASSERT_TRUE(tmpl);
    const ControlTemplate* ok = tmpl->control(1);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->kind, ControlKind::Bitmap);
    EXPECT_TRUE(ok->hasFlag(ControlFlag::Default));
    EXPECT_TRUE(ok->hasFlag(ControlFlag::Disabled));
    EXPECT_FALSE(ok->hasFlag(ControlFlag::Hidden));
    EXPECT_EQ(tmpl->control(100)->kind, ControlKind::Edit);
    // The label has no id to look it up by, so it is reached by its place at the end of the list,
    // which keeps the order of the JSON.
    EXPECT_EQ(tmpl->controls.back().kind, ControlKind::Text);
}

struct TemplateErrorCase {
    // Becomes the last part of the test's name, so it may hold just letters and digits and must
    // differ from the other cases.
    const char* name;
    const char* controls;  // the controls array of a 100 x 50 template named BAD
    const char* error;     // empty: accepted
};

class DialogTemplateErrors : public ::testing::TestWithParam<TemplateErrorCase> {};

// Wraps the case's controls in a template that is otherwise valid, so what is refused can come
// from the controls alone. The whole message is compared, which makes its wording part of what
// these tests hold fixed.
TEST_P(DialogTemplateErrors, NameTheTemplateAndTheControl) {
    const TemplateErrorCase& c = GetParam();
    const QByteArray json =
        QByteArray(R"({"name": "BAD", "size": [100, 50], "controls": [)") + c.controls + "]}";
    QString error;
    const auto tmpl = parseDialogTemplate(json, &error);
    if (QString(c.error).isEmpty()) {
        // For an accepted template the error text is printed if parsing fails after all, but it is
        // not compared.
        EXPECT_TRUE(tmpl) << error.toStdString();
    } else {
        EXPECT_FALSE(tmpl);
        EXPECT_EQ(error, c.error);
    }
}

// A control without an id is named by its place counted from 1, so the second entry is "control
// 2". Kinds are case-sensitive, hence "Text" is refused. In a dialog of 100 x 50, a button at 90
// that is 11 wide ends at 101 and lies outside, as does a label from 45 to 51. An auto-sized label
// has no extent to check, so its start must lie inside, and 100 does not. Ending exactly at 100
// and 50 fits, and a hidden control may lie anywhere.
INSTANTIATE_TEST_SUITE_P(
    Cases, DialogTemplateErrors,
    ::testing::Values(
        TemplateErrorCase{"UnknownKind", R"({"id": 7, "kind": "slider", "rect": [0, 0, 9, 9]})",
                          "dialog template BAD: control 7: unknown kind \"slider\""},
        TemplateErrorCase{"UnknownKindOfAStaticControl",
                          R"({"kind": "text", "rect": [0, 0, 9, 9]}, {"kind": "Text"})",
                          "dialog template BAD: control 2: unknown kind \"Text\""},
        TemplateErrorCase{"MissingKind", R"({"id": 3, "rect": [0, 0, 9, 9]})",
                          "dialog template BAD: control 3: unknown kind \"\""},
        TemplateErrorCase{"UnknownFlag",
                          R"({"id": 4, "kind": "edit", "rect": [0, 0, 9, 9], "flags": ["sunken"]})",
                          "dialog template BAD: control 4: unknown flag \"sunken\""},
        TemplateErrorCase{"DuplicateId",
                          R"({"id": 5, "kind": "button", "rect": [0, 0, 9, 9]},
                             {"id": 5, "kind": "edit", "rect": [10, 0, 9, 9]})",
                          "dialog template BAD: control id 5 is used twice"},
        TemplateErrorCase{"PastTheRightEdge",
                          R"({"id": 6, "kind": "button", "rect": [90, 0, 11, 9]})",
                          "dialog template BAD: control 6 lies outside the dialog"},
        TemplateErrorCase{"PastTheBottom", R"({"kind": "text", "rect": [0, 45, 9, 6]})",
                          "dialog template BAD: control 1 lies outside the dialog"},
        TemplateErrorCase{"AutoSizedStartingOutside", R"({"kind": "text", "rect": [100, 0, 0, 0]})",
                          "dialog template BAD: control 1 lies outside the dialog"},
        TemplateErrorCase{"ReachingTheEdges",
                          R"({"id": 8, "kind": "shade", "rect": [0, 0, 100, 50]})", ""},
        TemplateErrorCase{
            "HiddenOutside",
            R"({"id": 9, "kind": "bitmap", "rect": [267, 15, 17, 9], "flags": ["hidden"]})", ""}),
    [](const auto& info) { return info.param.name; });

TEST(DialogTemplate, EveryShippedTemplateReads) {
    const QStringList files =
        QDir(QStringLiteral(":/templates")).entryList({QStringLiteral("*.json")});
    // Without this the loop would pass on an empty folder, for instance when the resources are not
    // linked in.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        QFile f(QStringLiteral(":/templates/") + file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        QString error;
        const auto tmpl = parseDialogTemplate(f.readAll(), &error);
        ASSERT_TRUE(tmpl) << error.toStdString();
        // The file name must match the template's own name, including case, so that the two cannot
        // drift apart.
        EXPECT_EQ(tmpl->name + QStringLiteral(".json"), file);
    }
}

TEST(DialogTemplate, DialogUnitsFollowTheFontsBaseUnits) {
    const QFont font = dialogFont(*parseDialogTemplate(
        R"({"name": "T", "caption": "T", "size": [50, 20], "font": ["MS Sans Serif", 8]})"));
    const DialogUnits du(font);
    const QFontMetrics fm(font);
    EXPECT_EQ(du.y(8), fm.height());
    EXPECT_EQ(du.x(0), 0);
    EXPECT_GT(du.x(4), 2);
}

// A single & marks the next letter as the shortcut and is dropped; a double one stands for a real
// ampersand and leaves one behind.
TEST(DialogTemplate, PlainCaptionDropsShortcutMarks) {
    EXPECT_EQ(plainCaption("&Search"), "Search");
    EXPECT_EQ(plainCaption("Find Ne&xt"), "Find Next");
    EXPECT_EQ(plainCaption("A && B"), "A & B");
}

TEST(DialogTemplate, ScreenReadersHearLabelsAsTheyReadAndRadioButtonsAsRadioButtons) {
    // Control 231 has a name but no text, and 227 a text but no name, which are the two ways a
    // label can start out before the program fills it.
    auto tmpl = parseDialogTemplate(R"({
      "name": "READ", "caption": "Read", "size": [100, 50], "font": ["MS Sans Serif", 8],
      "controls": [
        {"id": 231, "kind": "text", "rect": [4, 4, 16, 8], "name": "Left page number"},
        {"id": 227, "kind": "ctext", "text": "Department", "rect": [4, 14, 46, 8]},
        {"id": 101, "kind": "radio", "text": "&One", "group": "a", "rect": [50, 10, 30, 10]},
        {"id": 300, "kind": "frame", "rect": [2, 2, 96, 40]},
        {"id": 301, "kind": "hline", "rect": [2, 44, 96, 1]}
      ]})");
    ASSERT_TRUE(tmpl);
    QWidget host;
    const auto controls = buildControls(host, *tmpl);
    auto* number = qobject_cast<QLabel*>(controls.value(231));
    auto* heading = qobject_cast<QLabel*>(controls.value(227));
    // Both texts are changed after building. The accessible name has to follow what the label
    // shows now, so "Phone" replaces "Department"; the template's name for 231 moves to the
    // description and does not hide the number.
    number->setText("   3");
    heading->setText("Phone");
    QAccessibleInterface* numberIface = QAccessible::queryAccessibleInterface(number);
    EXPECT_EQ(numberIface->role(), QAccessible::StaticText);
    EXPECT_EQ(numberIface->text(QAccessible::Name), "   3");
    EXPECT_EQ(numberIface->text(QAccessible::Description), "Left page number");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(heading)->text(QAccessible::Name), "Phone");

    QAccessibleInterface* radio = QAccessible::queryAccessibleInterface(controls.value(101));
    EXPECT_EQ(radio->role(), QAccessible::RadioButton);
    EXPECT_EQ(radio->text(QAccessible::Name), "One");
    // Boxes and lines only group and separate; they are no windows.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(controls.value(300))->role(),
              QAccessible::Grouping);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(controls.value(301))->role(),
              QAccessible::Separator);
}

TEST(DialogTemplate, DropDownsAreNamedByTheirLabelAndShowTheirValueAsValue) {
    auto tmpl = parseDialogTemplate(R"({
      "name": "DROP", "caption": "Drop", "size": [100, 50], "font": ["MS Sans Serif", 8],
      "controls": [
        {"id": 210, "kind": "combo", "rect": [4, 4, 60, 40], "name": "Division:"},
        {"id": 123, "kind": "combo", "rect": [4, 20, 60, 40], "name": "Group By:"}
      ]})");
    ASSERT_TRUE(tmpl);
    QWidget host;
    const auto controls = buildControls(host, *tmpl);
    auto* division = qobject_cast<QComboBox*>(controls.value(210));
    auto* groupBy = qobject_cast<QComboBox*>(controls.value(123));
    division->addItems({"Finance", "Sales"});
    division->setCurrentIndex(0);
    groupBy->setEditable(false);  // as the report's drop-downs are
    groupBy->addItems({"Division", "Department"});
    groupBy->setCurrentIndex(1);
    const struct {
        QComboBox* combo;
        const char* name;
        const char* value;
        int children;
    } cases[] = {{division, "Division:", "Finance", 2}, {groupBy, "Group By:", "Department", 1}};
    for (const auto& c : cases) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(c.combo);
        EXPECT_EQ(iface->role(), QAccessible::ComboBox) << c.name;
        EXPECT_EQ(iface->text(QAccessible::Name), c.name);
        EXPECT_EQ(iface->text(QAccessible::Value), c.value);
        // Its list, and the edit part of an editable one, as before.
        ASSERT_EQ(iface->childCount(), c.children) << c.name;
        EXPECT_EQ(iface->child(0)->object(), c.combo->view());
        EXPECT_EQ(iface->indexOfChild(iface->child(0)), 0);
        EXPECT_EQ(iface->child(0)->childCount(), 2) << "the list's items";
        EXPECT_EQ(iface->child(0)->parent()->object(), c.combo);
    }
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(division);
    EXPECT_EQ(iface->child(1)->object(), division->lineEdit());
    EXPECT_TRUE(iface->state().editable);
    division->lineEdit()->setText("Legal");
    EXPECT_EQ(iface->text(QAccessible::Value), "Legal");
}

TEST(DialogTemplate, TitledPanelsAreGroupsHoldingTheControlsInsideThem) {
    auto tmpl = parseDialogTemplate(R"({
      "name": "GROUPS", "caption": "Groups", "size": [200, 60], "font": ["MS Sans Serif", 8],
      "controls": [
        {"kind": "shade", "text": "Fields Separated By:", "rect": [4, 4, 90, 40]},
        {"id": 131, "kind": "radio", "text": "O&ther :", "group": "a", "rect": [8, 16, 40, 10]},
        {"id": 132, "kind": "edit", "rect": [50, 15, 16, 12], "name": "Other separator"},
        {"kind": "shade", "text": "Fields Delimited By:", "rect": [100, 4, 90, 40]},
        {"id": 136, "kind": "radio", "text": "Ot&her :", "group": "b", "rect": [104, 16, 40, 10]},
        {"id": 127, "kind": "shade", "rect": [4, 46, 190, 12]},
        {"id": 1, "kind": "bitmap", "text": "&OK", "rect": [8, 47, 30, 10]}
      ]})");
    ASSERT_TRUE(tmpl);
    QWidget host;
    const auto controls = buildControls(host, *tmpl);
    host.show();
    const struct {
        int id;
        const char* group;  // "" for none
    } cases[] = {
        {131, "Fields Separated By:"},
        {132, "Fields Separated By:"},
        {136, "Fields Delimited By:"},
        {1, ""},  // an untitled panel is only drawn
    };
    for (const auto& c : cases) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(controls.value(c.id));
        QAccessibleInterface* parent = iface->parent();
        ASSERT_NE(parent, nullptr) << c.id;
        if (*c.group) {
            EXPECT_EQ(parent->role(), QAccessible::Grouping) << c.id;
            EXPECT_EQ(parent->text(QAccessible::Name), c.group) << c.id;
            EXPECT_GE(parent->indexOfChild(iface), 0) << c.id;
        } else {
            EXPECT_EQ(parent->object(), &host) << c.id;
        }
        EXPECT_TRUE(controls.value(c.id)->isVisible()) << c.id;
    }
    // A click inside a group still reaches its control.
    auto* radio = qobject_cast<QRadioButton*>(controls.value(136));
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {},
                      radio->mapTo(&host, QPoint(4, radio->height() / 2)));
    EXPECT_TRUE(radio->isChecked());
}

TEST(DialogTemplate, EnterPressesTheFocusedButtonAndOtherwiseTheDefault) {
    const char* twoButtons = R"({
      "name": "TWO", "caption": "Two", "size": [100, 50], "font": ["MS Sans Serif", 8],
      "controls": [
        {"id": 100, "kind": "edit", "rect": [4, 4, 40, 12]},
        {"id": 101, "kind": "check", "text": "Check", "rect": [50, 4, 40, 12]},
        {"id": 1, "kind": "bitmap", "text": "&OK", "rect": [4, 30, 30, 12], "flags": ["default"]},
        {"id": 3, "kind": "button", "text": "Other", "rect": [40, 30, 30, 12]},
        {"id": 4, "kind": "bitmap", "text": "More", "rect": [70, 30, 30, 12]}
      ]})";
    auto tmpl = parseDialogTemplate(twoButtons);
    ASSERT_TRUE(tmpl);
    const struct {
        bool dialog;
        int focused;
        Qt::Key key;
        std::vector<int> pressed;
    } cases[] = {
        {true, 3, Qt::Key_Return, {3}},
        {true, 4, Qt::Key_Enter, {4}},
        {true, 1, Qt::Key_Return, {1}},
        {true, 100, Qt::Key_Return, {1}},  // no button has the focus: the default
        {true, 101, Qt::Key_Return, {1}},  // a check box is no push button
        {false, 3, Qt::Key_Return, {3}},   // a plain window has no default
        {false, 4, Qt::Key_Enter, {4}},
        {false, 100, Qt::Key_Return, {}},
    };
    for (const auto& c : cases) {
        std::unique_ptr<QWidget> host =
            c.dialog ? std::make_unique<QDialog>() : std::make_unique<QWidget>();
        const auto controls = buildControls(*host, *tmpl);
        std::vector<int> pressed;
        for (int id : {1, 3, 4}) {
            QObject::connect(qobject_cast<QPushButton*>(controls.value(id)), &QPushButton::clicked,
                             [&pressed, id] { pressed.push_back(id); });
        }
        host->show();
        controls.value(c.focused)->setFocus();
        QTest::keyClick(controls.value(c.focused), c.key,
                        c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(pressed, c.pressed) << c.dialog << " " << c.focused;
        // Space presses it as before, once.
        if (c.focused == 3) {
            pressed.clear();
            QTest::keyClick(controls.value(3), Qt::Key_Space);
            EXPECT_EQ(pressed, std::vector<int>{3});
        }
    }
}

}  // namespace
}  // namespace quillary
