#include "reports/print_options_dialog.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "fake_report_printer.h"
#include "reports/report_template.h"
#include "support/grab.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using testing::FakeReportPrinter;

// Controls are found by the object name "id" plus a number. 100 to 109 are the field boxes, 118 in
// rows, 119 in columns, 125 separate pages, 126 field names, 127 portrait and 128 landscape. The
// result is null for an unknown id, and the callers use it without a test.
QAbstractButton* box(QDialog& d, int id) {
    return d.findChild<QAbstractButton*>(QStringLiteral("id%1").arg(id));
}
// 123 is the group list and 124 the order list.
QComboBox* list(QDialog& d, int id) {
    return d.findChild<QComboBox*>(QStringLiteral("id%1").arg(id));
}
// 1 is OK, 132 all fields, 133 no fields, 292 the font, 293 and 294 save and load a template, and
// 998 help. click() does nothing on a disabled button, so a press also needs the button to be
// enabled.
void press(QDialog& d, int id) {
    d.findChild<QPushButton*>(QStringLiteral("id%1").arg(id))->click();
}

QStringList entries(QComboBox* combo) {
    QStringList out;
    for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
    return out;
}

// The ten field boxes, checked or not.
std::string fieldBoxes(QDialog& d) {
    // Character i stands for box 100 + i, so "1111111110" means that box 109 alone is off.
    std::string out;
    for (int id = 100; id <= 109; ++id) out += box(d, id)->isChecked() ? '1' : '0';
    return out;
}

// The face fontconfig gives for a family.
QFont chooserStart(const char* face) {
    QFont f(QString::fromLatin1(face));
    f.setPixelSize(13);
    return f;
}

class PrintOptionsDialogTest : public testing::WidgetTest {
protected:
    testing::FakePrintSetup m_printing;
};

TEST_F(PrintOptionsDialogTest, OpensWithFieldNamesOnSeparatePagesOffAndTheListsSet) {
    ReportOptions working;
    working.setFlag(ReportOptions::kPrintFieldNames, false);
    working.setFlag(ReportOptions::kSeparatePages, true);
    working.flags[9] = false;
    m_printing.settings.groupBy = 4;
    m_printing.settings.orderBy = 2;
    m_printing.settings.font.faceName = "Arial";
    PrintOptionsDialog d(script(), m_printing, working, false);
    testing::grabAndKeep(d, "PRINT_OPT");
    EXPECT_EQ(d.windowTitle(), "PRINT OPTIONS");
    EXPECT_EQ(box(d, 109)->text(), "Descritpion");
    EXPECT_TRUE(box(d, 126)->isChecked());
    EXPECT_FALSE(box(d, 125)->isChecked());
    EXPECT_TRUE(box(d, 125)->isEnabled());
    EXPECT_EQ(fieldBoxes(d), "1111111110");
    EXPECT_TRUE(box(d, 118)->isChecked());
    EXPECT_TRUE(box(d, 127)->isChecked());
    EXPECT_TRUE(box(d, 128)->isEnabled());
    EXPECT_EQ(entries(list(d, 123)), (QStringList{"NONE", "Division", "Department", "Position"}));
    EXPECT_EQ(entries(list(d, 124)),
              (QStringList{"Last Name", "Date", "Division", "Department", "Position"}));
    EXPECT_EQ(list(d, 123)->currentText(), "Department");
    EXPECT_EQ(list(d, 124)->currentText(), "Date");
    // The report font is back at its defaults: 13 screen pixels at 600 / 96.
    EXPECT_EQ(m_printing.settings.font, ReportFont::defaults(600, 96));
    EXPECT_EQ(m_printing.settings.font.height, 81);
    EXPECT_EQ(m_printing.settings.font.faceName, "Times New Roman");
}

TEST_F(PrintOptionsDialogTest, UnknownGroupAndOrderShowNoneAndDate) {
    m_printing.settings.groupBy = 7;
    m_printing.settings.orderBy = 0;
    ReportOptions working;
    PrintOptionsDialog d(script(), m_printing, working, false);
    EXPECT_EQ(list(d, 123)->currentText(), "NONE");
    EXPECT_EQ(list(d, 124)->currentText(), "Date");
}

TEST_F(PrintOptionsDialogTest, LandscapeIsDisabledWhenThePrinterCannotTurn) {
    m_printing.use({false, 1000, 600});
    ReportOptions working;
    PrintOptionsDialog d(script(), m_printing, working, false);
    EXPECT_FALSE(box(d, 128)->isEnabled());
    box(d, 128)->setEnabled(true);
    box(d, 128)->click();
    EXPECT_TRUE(m_printing.settings.portrait);  // the printer ignored it
}

TEST_F(PrintOptionsDialogTest, SingleRecordModeKeepsGroupAndOrderAndDisablesThem) {
    m_printing.settings.groupBy = 5;
    m_printing.settings.orderBy = 3;
    script().onNextModal([](QDialog& d) {
        EXPECT_FALSE(list(d, 123)->isEnabled());
        EXPECT_FALSE(list(d, 124)->isEnabled());
        EXPECT_EQ(list(d, 123)->count(), 0);
        EXPECT_EQ(list(d, 124)->count(), 0);
        EXPECT_FALSE(box(d, 125)->isEnabled());
        box(d, 119)->click();
        box(d, 118)->click();
        EXPECT_FALSE(box(d, 125)->isEnabled());
        box(d, 101)->click();
        press(d, 1);
    });
    ASSERT_TRUE(runPrintOptions(script(), nullptr, m_printing, true));
    EXPECT_EQ(m_printing.settings.groupBy, 5);
    EXPECT_EQ(m_printing.settings.orderBy, 3);
    EXPECT_FALSE(m_printing.settings.options.flags[1]);
}

TEST_F(PrintOptionsDialogTest, InColumnsAllFieldsKeepsDescriptionOffAndInRowsBringsItBack) {
    ReportOptions working;
    PrintOptionsDialog d(script(), m_printing, working, false);
    press(d, 133);
    EXPECT_EQ(fieldBoxes(d), "0000000000");
    box(d, 119)->click();
    EXPECT_FALSE(box(d, 109)->isEnabled());
    EXPECT_TRUE(box(d, 126)->isChecked());
    EXPECT_FALSE(box(d, 126)->isEnabled());
    EXPECT_FALSE(box(d, 125)->isEnabled());
    press(d, 132);
    EXPECT_EQ(fieldBoxes(d), "1111111110");
    box(d, 118)->click();
    EXPECT_EQ(fieldBoxes(d), "1111111111");
    EXPECT_TRUE(box(d, 109)->isEnabled());
}

// An assistive tool turns a radio button on with its toggle action, which sends no click: the
// layout's rules hold all the same.
TEST_F(PrintOptionsDialogTest, TheLayoutRulesHoldWhenAnAssistiveToolTogglesTheButtons) {
    ReportOptions working;
    PrintOptionsDialog d(script(), m_printing, working, false);
    d.show();
    auto toggle = [&](int id) {
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(box(d, id));
        ASSERT_TRUE(button && button->actionInterface());
        button->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    box(d, 125)->click();  // separate pages on
    toggle(119);
    EXPECT_TRUE(box(d, 119)->isChecked());
    EXPECT_FALSE(box(d, 109)->isChecked());
    for (const int id : {109, 125, 126}) EXPECT_FALSE(box(d, id)->isEnabled()) << id;
    EXPECT_TRUE(box(d, 126)->isChecked());
    EXPECT_FALSE(box(d, 125)->isChecked());
    toggle(118);
    EXPECT_TRUE(box(d, 118)->isChecked());
    for (const int id : {109, 125, 126}) EXPECT_TRUE(box(d, id)->isEnabled()) << id;
    EXPECT_TRUE(box(d, 109)->isChecked());

    toggle(119);
    press(d, 1);
    EXPECT_FALSE(working.flags[9]);
    EXPECT_TRUE(working.flag(ReportOptions::kInColumns));
}

// One way to have OK refused: the layout button to click, the width of the fake page, whether the
// fields are cleared first, and the message to expect.
struct RefusedCase {
    const char* name;
    int layoutButton;
    int pageWidth;
    bool noFields;
    const char* message;
};

// The fixture already derives from the GoogleTest base class. WithParamInterface adds the
// parameter alone, where TestWithParam would bring in that base a second time.
class RefusedOkTest : public PrintOptionsDialogTest,
                      public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedOkTest, ShowsWhyAndStaysOpenWithGroupAndOrderTaken) {
    const RefusedCase& c = GetParam();
    m_printing.use({true, c.pageWidth, 600});
    script().onNextModal([&](QDialog& d) {
        box(d, c.layoutButton)->click();
        if (c.noFields) press(d, 133);
        list(d, 123)->setCurrentIndex(1);
        list(d, 124)->setCurrentIndex(4);
        press(d, 1);
        EXPECT_TRUE(d.result() != QDialog::Accepted);
        d.reject();
    });
    EXPECT_FALSE(runPrintOptions(script(), nullptr, m_printing, false));
    const auto messages = script().takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].notice(), (Notice{c.message, "Warning", MessageIcon::Stop}));
    EXPECT_EQ(m_printing.settings.groupBy, 3);
    EXPECT_EQ(m_printing.settings.orderBy, 5);
    EXPECT_EQ(m_printing.settings.options, ReportOptions());
}

// In columns Description is off, and the nine other fields need 740 pixels at 10 a character, so a
// page of 739 is one pixel short.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedOkTest,
    ::testing::Values(
        RefusedCase{"InRowsWithoutFields", 118, 1000, true, "Please, select at least one field."},
        RefusedCase{"InColumnsWithoutFields", 119, 1000, true,
                    "Please, select at least one field."},
        RefusedCase{"InColumnsTooWide", 119, 739, false,
                    "Report too Wide! Select less columns, choose smaller font, or switch to "
                    "Landscape."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintOptionsDialogTest, OkInColumnsTakesTheCopyAndGivesTheColumnsOfTheWidthTest) {
    script().onNextModal([](QDialog& d) {
        box(d, 119)->click();
        box(d, 102)->click();  // Date off
        list(d, 123)->setCurrentIndex(0);
        list(d, 124)->setCurrentIndex(1);
        press(d, 1);
    });
    const std::optional<PrintOptionsOutcome> outcome =
        runPrintOptions(script(), nullptr, m_printing, false);
    ASSERT_TRUE(outcome);
    ASSERT_EQ(outcome->columns.size(), 8u);
    EXPECT_EQ(outcome->columns[0], (ReportColumn{"\x12"
                                                 "First Name",
                                                 80, 16}));
    EXPECT_EQ(outcome->columns[2], (ReportColumn{"Division", 100, 20}));
    ReportOptions expected;
    expected.flags = {true, true,  false, true, true, true,  true, true,
                      true, false, false, true, true, false, true, false};
    EXPECT_EQ(m_printing.settings.options, expected);
    EXPECT_EQ(m_printing.settings.groupBy, kGroupNone);
    EXPECT_EQ(m_printing.settings.orderBy, 2);
}

TEST_F(PrintOptionsDialogTest, OrientationChangesAtOnceAndStaysWhenCancelled) {
    script().onNextModal([this](QDialog& d) {
        box(d, 128)->click();
        EXPECT_FALSE(m_printing.settings.portrait);
        d.reject();
    });
    EXPECT_FALSE(runPrintOptions(script(), nullptr, m_printing, false));
    EXPECT_FALSE(m_printing.settings.portrait);
    ReportOptions working;
    PrintOptionsDialog d(script(), m_printing, working, false);
    box(d, 127)->click();
    EXPECT_TRUE(m_printing.settings.portrait);
}

TEST_F(PrintOptionsDialogTest, HelpShowsThePrintOptionsHelpBox) {
    script().onNextModal([](QDialog& help) {
        EXPECT_EQ(help.windowTitle(), "Print Options");
        testing::grabAndKeep(help, "ID_PRTOPT");
        QStringList texts;
        for (QLabel* label : help.findChildren<QLabel*>()) texts << label->text();
        EXPECT_TRUE(
            texts.contains("If you want to omit some records use Filters before you "
                           "select Print Options."));
        EXPECT_TRUE(texts.contains(
            "Check the Records On Separate Pages box if you want each record to be printed on a "
            "separate page  (otherwise uncheck this option)."));
        help.accept();
    });
    ReportOptions working;
    PrintOptionsDialog d(script(), m_printing, working, false);
    press(d, 998);
}

TEST_F(PrintOptionsDialogTest, TheFontChooserWorksInScreenPixelsAndTheFontKeepsPrinterPixels) {
    ReportOptions working;
    PrintOptionsDialog d(script(), m_printing, working, false);
    script().onNextModal([](QDialog& dialog) {
        auto& chooser = dynamic_cast<QFontDialog&>(dialog);
        // 81 x 96 / 600, rounded; the chooser may hold it as points.
        const QFont start = chooser.currentFont();
        // The face the report is printed in, not the designed name fontconfig would map.
        EXPECT_EQ(start.family(), "Liberation Serif");
        EXPECT_EQ(start.pixelSize() > 0 ? start.pixelSize() : qRound(start.pointSizeF() * 96 / 72),
                  13);
        QFont bold(QStringLiteral("Liberation Sans"));
        bold.setPixelSize(20);
        bold.setWeight(QFont::Bold);
        bold.setItalic(true);
        chooser.setCurrentFont(bold);
        chooser.accept();
    });
    press(d, 292);
    const ReportFont& font = m_printing.settings.font;
    EXPECT_EQ(font.height, 125);
    EXPECT_EQ(font.weight, 700);
    EXPECT_EQ(font.italic, 1);
    EXPECT_EQ(font.faceName, "Liberation Sans");

    script().onNextModal([](QDialog& dialog) { dialog.reject(); });
    press(d, 292);
    EXPECT_EQ(m_printing.settings.font.height, 125);  // 125 -> 20 -> 125
}

// OK on the font the chooser opened on keeps the report font: the designed name whose stand-in
// it showed, or a face this machine lacks, which it showed by the face fontconfig gives for it.
TEST_F(PrintOptionsDialogTest, OkOnTheFontTheChooserOpenedOnKeepsTheReportFont) {
    for (const char* face : {"Times New Roman", "Nonexistent Grotesque"}) {
        ReportOptions working;
        PrintOptionsDialog d(script(), m_printing, working, false);
        m_printing.settings.font.faceName = face;
        m_printing.settings.font.weight = 700;
        const ReportFont before = m_printing.settings.font;
        QString opened;
        script().onNextModal([&](QDialog& dialog) {
            auto& chooser = dynamic_cast<QFontDialog&>(dialog);
            opened = chooser.currentFont().family();
            chooser.accept();
        });
        press(d, 292);
        EXPECT_EQ(opened, QFontInfo(chooserStart(face)).family()) << face;
        EXPECT_FALSE(opened.isEmpty());
        EXPECT_EQ(m_printing.settings.font.faceName, face);
        EXPECT_EQ(m_printing.settings.font, before) << face;
    }
}

TEST_F(PrintOptionsDialogTest, ATemplateSavedWithGroupNoneLoadsBackAsShown) {
    ReportOptions working;
    PrintOptionsDialog d(script(), m_printing, working, false);
    box(d, 109)->click();  // Description off, in rows
    box(d, 125)->click();  // separate pages on
    list(d, 123)->setCurrentIndex(0);
    list(d, 124)->setCurrentIndex(2);
    script().onNextModal([](QDialog& save) {
        save.findChild<QLineEdit*>("id101")->setText("Rows");
        save.accept();
    });
    press(d, 293);
    const QByteArray bytes = testing::readFile("data.rpt");
    ASSERT_EQ(bytes.size(), 6 + 94 + 1);
    // name, then the sixteen flags, group 255 and order 3.
    EXPECT_EQ(bytes.mid(10, 4 + 32 + 4).toHex(' '),
              "52 6f 77 73 01 00 01 00 01 00 01 00 01 00 01 00 01 00 01 00 01 00 00 00 01 00 01 "
              "00 01 00 00 00 00 00 01 00 ff 00 03 00");

    box(d, 119)->click();
    list(d, 123)->setCurrentIndex(2);
    box(d, 128)->click();
    m_printing.settings.font.height = 5;
    script().onNextModal([](QDialog& load) {
        EXPECT_EQ(load.findChild<QListWidget*>("id101")->count(), 1);
        load.accept();
    });
    press(d, 294);
    EXPECT_EQ(fieldBoxes(d), "1111111110");
    EXPECT_TRUE(box(d, 109)->isEnabled());
    EXPECT_TRUE(box(d, 118)->isChecked());
    EXPECT_TRUE(box(d, 125)->isChecked());
    EXPECT_TRUE(box(d, 127)->isChecked());
    EXPECT_TRUE(m_printing.settings.portrait);
    EXPECT_EQ(list(d, 123)->currentText(), "NONE");
    EXPECT_EQ(list(d, 124)->currentText(), "Division");
    EXPECT_EQ(m_printing.settings.font.height, 81);
}

}  // namespace
}  // namespace quillary
