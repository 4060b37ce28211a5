#include "colours/colours_dialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "support/grab.h"
#include "support/test_support.h"

namespace quillary {
namespace {

constexpr int kElements = 101;
constexpr int kColours = 102;

class ColorsDialogTest : public testing::WidgetTest {
protected:
    // Runs the dialog on m_scheme with the script; true when it ended with OK.
    bool run(std::function<void(ColorsDialog&)> steps) {
        script().onNextModal([steps](QDialog& d) { steps(static_cast<ColorsDialog&>(d)); });
        return runColorsDialog(script(), nullptr, m_scheme);
    }
    static QListWidget* list(ColorsDialog& d, int id) { return d.control<QListWidget>(id); }
    static void click(ColorsDialog& d, int id, int row) {
        QListWidget* box = list(d, id);
        box->scrollToItem(box->item(row));
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {},
                          box->visualItemRect(box->item(row)).center());
    }
    static void press(ColorsDialog& d, int id) { d.control<QPushButton>(id)->click(); }

    ColorScheme m_scheme;
};

TEST_F(ColorsDialogTest, OpensOnTheFirstElementWithItsColour) {
    m_scheme.setValue(0, 6);
    EXPECT_FALSE(run([](ColorsDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Colors");
        QStringList names;
        for (int i = 0; i < list(d, kElements)->count(); ++i) {
            names << list(d, kElements)->item(i)->text();
        }
        EXPECT_EQ(names,
                  (QStringList{"TofC - Summary Button Text", "TofC - Summary Button Background",
                               "TofC - Labels Text", "TofC - Labels Background", "TofC - Pages",
                               "TofC - Tool Bar", "TofC - Window Background", "DW - Top Line Text",
                               "DW - Top Line Background", "DW - Other Fields Text",
                               "DW - Other Fields Background", "DW - Labels Text",
                               "DW - Labels Background", "DW - Pages", "DW - Tool Bar",
                               "DW - Window Background"}));
        EXPECT_EQ(list(d, kElements)->currentRow(), 0);
        EXPECT_EQ(list(d, kColours)->count(), 16);
        EXPECT_EQ(list(d, kColours)->currentRow(), 6);
        EXPECT_EQ(d.focusWidget(), list(d, kElements));
        press(d, 2);
    }));
}

TEST_F(ColorsDialogTest, ChoosingAnElementShowsItsColourAndMovesToTheColours) {
    EXPECT_FALSE(run([](ColorsDialog& d) {
        click(d, kElements, 11);  // DW - Labels Text
        EXPECT_EQ(list(d, kColours)->currentRow(), 12);
        EXPECT_EQ(d.focusWidget(), list(d, kColours));
        // By key: the next element down.
        list(d, kElements)->setFocus();
        QTest::keyClick(list(d, kElements), Qt::Key_Down);
        EXPECT_EQ(list(d, kElements)->currentRow(), 12);
        EXPECT_EQ(list(d, kColours)->currentRow(), 1);
        EXPECT_EQ(d.focusWidget(), list(d, kColours));
        press(d, 2);
    }));
}

TEST_F(ColorsDialogTest, ColourOfAnEarlierElementIsKeptOnOk) {
    EXPECT_TRUE(run([](ColorsDialog& d) {
        click(d, kElements, 3);
        click(d, kColours, 5);
        click(d, kElements, 11);
        EXPECT_EQ(list(d, kColours)->currentRow(), 12);
        // By key in the colour list: the working copy follows.
        QTest::keyClick(list(d, kColours), Qt::Key_Up);
        press(d, 1);
    }));
    ColorScheme expected;
    expected.setValue(3, 5);
    expected.setValue(11, 11);
    EXPECT_EQ(m_scheme, expected);
}

TEST_F(ColorsDialogTest, CancelLeavesTheScheme) {
    EXPECT_FALSE(run([](ColorsDialog& d) {
        click(d, kElements, 0);
        click(d, kColours, 9);
        press(d, 2);
    }));
    EXPECT_EQ(m_scheme, ColorScheme());
}

TEST_F(ColorsDialogTest, SelectedColourIsOutlinedInTheContrastColour) {
    EXPECT_FALSE(run([](ColorsDialog& d) {
        QListWidget* colours = list(d, kColours);
        click(d, kElements, 4);  // light grey selected
        const QRect grey = colours->visualItemRect(colours->item(1));
        const QRect yellow = colours->visualItemRect(colours->item(3));
        EXPECT_EQ(grey.height(), 12);
        QImage image = testing::grabAndKeep(*colours->viewport(), QStringLiteral("colors_list"));
        EXPECT_EQ(image.pixel(grey.topLeft() + QPoint(1, 1)), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(grey.bottomRight() - QPoint(2, 2)), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(grey.center()), qRgb(192, 192, 192));
        EXPECT_EQ(image.pixel(yellow.topLeft() + QPoint(1, 1)), qRgb(255, 255, 0));
        EXPECT_EQ(image.pixel(yellow.center()), qRgb(255, 255, 0));

        click(d, kElements, 0);  // black selected: a white outline
        const QRect black = colours->visualItemRect(colours->item(15));
        image = testing::grabAndKeep(*colours->viewport(), QStringLiteral("colors_list_black"));
        EXPECT_EQ(image.pixel(black.topLeft() + QPoint(1, 1)), qRgb(255, 255, 255));
        EXPECT_EQ(image.pixel(black.center()), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(grey.topLeft() + QPoint(1, 1)), qRgb(192, 192, 192));
        testing::grabAndKeep(d, QStringLiteral("colours_dialog"));
        press(d, 2);
    }));
}

// The colour template file with the templates given as (name, sixteen values).
QByteArray templateFile(
    const std::vector<std::pair<std::string, std::array<uint32_t, 16>>>& entries) {
    testing::Bytes b;
    b.u16(static_cast<int>(entries.size())).u16(static_cast<int>(entries.size())).u16(1);
    for (const auto& [name, values] : entries) {
        b.u16(8995).text(name);
        for (uint32_t v : values) b.u32(v);
    }
    b.u8(0);
    return b;
}

constexpr std::array<uint32_t, 16> kDefaults = {15, 11, 15, 3,  1, 1, 1, 15,
                                                2,  15, 0,  12, 1, 1, 1, 1};
constexpr std::array<uint32_t, 16> kNight = {0,  8, 0,  15, 15, 15, 12, 0,
                                             13, 0, 15, 3,  15, 15, 15, 12};

class ColorTemplatesTest : public ColorsDialogTest {
protected:
    // RPT_SAVE: enters the name and presses OK.
    void nameNext(const QString& name) {
        script().onNextModal([name](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "SAVE TEMPLATE");
            d.findChild<QLineEdit*>("id101")->setText(name);
            d.findChild<QPushButton*>("id1")->click();
        });
    }
    // RPT_LOAD: checks the names shown, chooses one and presses the button given.
    void chooseNext(QStringList shown, int row, int button) {
        script().onNextModal([=](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "LOAD TEMPLATE");
            auto* names = d.findChild<QListWidget*>("id101");
            QStringList texts;
            for (int i = 0; i < names->count(); ++i) texts << names->item(i)->text();
            EXPECT_EQ(texts, shown);
            if (row >= 0) names->setCurrentRow(row);
            d.findChild<QPushButton*>(QStringLiteral("id%1").arg(button))->click();
        });
    }
    QByteArray file() const { return testing::readFile(path("color_t.lst")); }
};

TEST_F(ColorTemplatesTest, SavesTheWorkingCopyInNameOrder) {
    testing::writeFile(path("color_t.lst"), templateFile({{"Night", kNight}}));
    script().onNextModal([](QDialog& d) {
        auto& dialog = static_cast<ColorsDialog&>(d);
        click(dialog, kElements, 3);
        click(dialog, kColours, 5);
        press(dialog, 295);
        press(dialog, 2);
    });
    nameNext("day");
    EXPECT_FALSE(runColorsDialog(script(), nullptr, m_scheme));
    std::array<uint32_t, 16> day = kDefaults;
    day[3] = 5;
    EXPECT_EQ(file(), templateFile({{"day", day}, {"Night", kNight}}));
    EXPECT_EQ(m_scheme, ColorScheme());
}

TEST_F(ColorTemplatesTest, NameDifferingOnlyInCaseReplacesAfterYes) {
    testing::writeFile(path("color_t.lst"), templateFile({{"Night", kNight}}));
    script().onNextModal([](QDialog& d) {
        auto& dialog = static_cast<ColorsDialog&>(d);
        press(dialog, 295);
        press(dialog, 295);
        press(dialog, 2);
    });
    nameNext("NIGHT");
    script().answerNext(MessageResult::No);
    nameNext("nighT");
    script().answerNext(MessageResult::Yes);
    EXPECT_FALSE(runColorsDialog(script(), nullptr, m_scheme));
    const auto messages = script().takeMessages();
    ASSERT_EQ(messages.size(), 2u);
    for (const auto& m : messages) {
        EXPECT_EQ(
            m.notice(),
            (Notice{"Color Template with this name already exists. Do you want to replace it?",
                    "Question", MessageIcon::Question}));
        EXPECT_EQ(m.buttons, MessageButtons::YesNo);
    }
    EXPECT_EQ(file(), templateFile({{"nighT", kDefaults}}));
}

TEST_F(ColorTemplatesTest, SaveThatCannotBeWrittenSaysSo) {
    QDir().mkdir(path("color_t.lst"));
    script().onNextModal([](QDialog& d) {
        press(static_cast<ColorsDialog&>(d), 295);
        press(static_cast<ColorsDialog&>(d), 2);
    });
    nameNext("day");
    runColorsDialog(script(), nullptr, m_scheme);
    const auto messages = script().takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].notice(), (Notice{"Could not save the report to the disk!", "ERROR",
                                            MessageIcon::Information}));
    EXPECT_TRUE(QFileInfo(path("color_t.lst")).isDir());
}

TEST_F(ColorTemplatesTest, LoadingChangesTheWorkingCopyOnly) {
    testing::writeFile(path("color_t.lst"), templateFile({{"day", kDefaults}, {"Night", kNight}}));
    script().onNextModal([](QDialog& d) {
        auto& dialog = static_cast<ColorsDialog&>(d);
        click(dialog, kElements, 5);
        press(dialog, 296);
        EXPECT_EQ(list(dialog, kElements)->currentRow(), 0);
        EXPECT_EQ(list(dialog, kColours)->currentRow(), 0);
        EXPECT_EQ(dialog.focusWidget(), list(dialog, kColours));
        EXPECT_EQ(dialog.working().values(), kNight);
        press(dialog, 2);
    });
    chooseNext({"day", "Night"}, 1, 1);
    EXPECT_FALSE(runColorsDialog(script(), nullptr, m_scheme));
    EXPECT_EQ(m_scheme, ColorScheme());
}

TEST_F(ColorTemplatesTest, LoadedTemplateBecomesTheSchemeOnOk) {
    testing::writeFile(path("color_t.lst"), templateFile({{"day", kDefaults}, {"Night", kNight}}));
    script().onNextModal([](QDialog& d) {
        auto& dialog = static_cast<ColorsDialog&>(d);
        press(dialog, 296);
        press(dialog, 296);
        press(dialog, 1);
    });
    chooseNext({"day", "Night"}, 1, 1);
    chooseNext({"day", "Night"}, -1, 2);  // cancelled: the loaded values stay
    EXPECT_TRUE(runColorsDialog(script(), nullptr, m_scheme));
    EXPECT_EQ(m_scheme.values(), kNight);
}

TEST_F(ColorTemplatesTest, DeleteRewritesTheFile) {
    testing::writeFile(path("color_t.lst"), templateFile({{"day", kDefaults}, {"Night", kNight}}));
    script().onNextModal([](QDialog& d) {
        press(static_cast<ColorsDialog&>(d), 296);
        press(static_cast<ColorsDialog&>(d), 2);
    });
    script().onNextModal([](QDialog& d) {
        d.findChild<QPushButton*>("id235")->click();
        d.findChild<QPushButton*>("id2")->click();
    });
    script().answerNext(MessageResult::Yes);
    runColorsDialog(script(), nullptr, m_scheme);
    const auto messages = script().takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].notice(), (Notice{"Do you want to Delete the selected item?", "Question",
                                            MessageIcon::Question}));
    EXPECT_EQ(file(), templateFile({{"Night", kNight}}));
}

TEST_F(ColorTemplatesTest, DeleteThatCannotBeWrittenSaysSo) {
    testing::writeFile(path("color_t.lst"), templateFile({{"day", kDefaults}, {"Night", kNight}}));
    script().onNextModal([](QDialog& d) {
        press(static_cast<ColorsDialog&>(d), 296);
        press(static_cast<ColorsDialog&>(d), 2);
    });
    script().onNextModal([this](QDialog& d) {
        // Something else takes the file's name once it has been read.
        QFile::remove(path("color_t.lst"));
        QDir().mkdir(path("color_t.lst"));
        d.findChild<QPushButton*>("id235")->click();
        EXPECT_EQ(d.findChild<QListWidget*>("id101")->count(), 1);
        d.findChild<QPushButton*>("id2")->click();
    });
    script().answerNext(MessageResult::Yes);
    runColorsDialog(script(), nullptr, m_scheme);
    const auto messages = script().takeMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].notice(),
              (Notice{"Could not save the template list to the disk! Item not deleted.", "ERROR",
                      MessageIcon::Information}));
}

TEST_F(ColorTemplatesTest, DamagedFileListsNothing) {
    testing::writeFile(path("color_t.lst"), templateFile({{"day", kDefaults}}).chopped(3));
    script().onNextModal([](QDialog& d) {
        press(static_cast<ColorsDialog&>(d), 296);
        press(static_cast<ColorsDialog&>(d), 2);
    });
    chooseNext({}, -1, 1);
    runColorsDialog(script(), nullptr, m_scheme);
    EXPECT_EQ(m_scheme, ColorScheme());
}

}  // namespace
}  // namespace quillary
