#include "app/options_dialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/password_dialogs.h"
#include "core/book.h"
#include "document/book_document.h"
#include "support/grab.h"
#include "support/test_support.h"

namespace quillary {
namespace {

// Controls are looked up by object names such as "id103". The default type finds radio buttons and
// check boxes alike, and an id that is not there is recorded as a failure before null is returned.
template <typename T = QAbstractButton>
T* find(QDialog& dialog, int id) {
    T* w = dialog.findChild<T*>(QStringLiteral("id%1").arg(id));
    EXPECT_NE(w, nullptr) << "control " << id;
    return w;
}

void press(QDialog& dialog, int id) { find<QPushButton>(dialog, id)->click(); }

// Three records in file order, not sorted by either name.
std::unique_ptr<BookDocument> unsortedBook(const QString& path) {
    testing::writeFile(path, testing::Bytes()
                                 .dataHeader()
                                 .u16(3)
                                 .u16(3)
                                 .u16(1)
                                 .record({"Cy", "Ames"})
                                 .record({"Al", "Zed"})
                                 .record({"Bo", "Moe"})
                                 .u8(1));
    auto document = std::make_unique<BookDocument>();
    EXPECT_TRUE(document->inspect(path).empty());
    return document;
}

std::vector<std::string> firstNames(const Book& book) {
    std::vector<std::string> out;
    for (int i = 0; i < book.count(); ++i) out.emplace_back(book.at(i).text(FieldId::FirstName));
    return out;
}

class OptionsDialogTest : public testing::WidgetTest {
protected:
    Options options;
    std::unique_ptr<BookDocument> document = unsortedBook(path("DATA.dat"));
    const Book& book = document->book();
};

TEST_F(OptionsDialogTest, ControlIdsOfTheWords) {
    const int ids[] = {103, 104, 105, 106, 107, 108, 109, 102, 101, 100, 117, 120,
                       121, 122, 123, 124, 125, 126, 111, 112, 113, 114, 115, 116};
    for (int w = 0; w < Options::kWordCount; ++w) {
        Options::Words words{};
        words[static_cast<size_t>(w)] = 1;
        Options one;
        one.setWords(words);
        OptionsDialog dialog(script(), one);
        EXPECT_TRUE(find(dialog, ids[w])->isChecked()) << w;
        EXPECT_EQ(dialog.words(), words) << w;
    }
}

TEST_F(OptionsDialogTest, ShowsTheDefaultsAndCancelChangesNothing) {
    script().onNextModal([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "OPTIONS");
        for (int id : {103, 101, 121, 125, 112, 115})
            EXPECT_TRUE(find(dialog, id)->isChecked()) << id;
        for (int id : {104, 105, 106, 107, 108, 109, 100, 102, 117, 120, 122, 123, 124, 126, 111,
                       113, 114, 116}) {
            EXPECT_FALSE(find(dialog, id)->isChecked()) << id;
        }
        auto* setPassword = find<QPushButton>(dialog, 118);
        EXPECT_EQ(setPassword->text(), "&Set Pasword");
        EXPECT_FALSE(setPassword->isEnabled());
        find(dialog, 117)->click();
        EXPECT_TRUE(setPassword->isEnabled());
        testing::grabAndKeep(dialog, "options_dialog");
        find(dialog, 117)->click();
        EXPECT_FALSE(setPassword->isEnabled());

        find(dialog, 117)->click();
        find(dialog, 104)->click();
        find(dialog, 100)->click();
        press(dialog, 2);
    });
    const OptionsDialogOutcome outcome = showOptionsDialog(script(), nullptr, options, *document);
    EXPECT_FALSE(outcome.accepted);
    EXPECT_FALSE(outcome.refreshNeeded);
    EXPECT_EQ(options.words(), Options().words());
    EXPECT_EQ(options.dateFormat(), 1);
    EXPECT_EQ(firstNames(book), (std::vector<std::string>{"Cy", "Al", "Bo"}));
}

struct RefreshCase {
    const char* name;
    int click;  // 0: OK without a change
    bool columnsChanged;
    bool refreshNeeded;
    std::vector<std::string> order;
};

class OptionsRefreshTest : public OptionsDialogTest,
                           public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(OptionsRefreshTest, OkRefreshesOnlyForColumnsSortAndDateFormat) {
    const RefreshCase& c = GetParam();
    script().onNextModal([&c](QDialog& dialog) {
        if (c.click) find(dialog, c.click)->click();
        press(dialog, 1);
    });
    const OptionsDialogOutcome outcome = showOptionsDialog(script(), nullptr, options, *document);
    EXPECT_TRUE(outcome.accepted);
    EXPECT_EQ(outcome.columnsChanged, c.columnsChanged);
    EXPECT_EQ(outcome.refreshNeeded, c.refreshNeeded);
    EXPECT_EQ(firstNames(book), c.order);
}

const std::vector<std::string> kUntouched{"Cy", "Al", "Bo"};

// Ids 103 and 101 are chosen by default, so clicking them changes nothing and the book is not
// sorted. The port and the dial type do change a word but need no refresh. A new date format needs
// one without any column change, and id 104 sorts by last name, giving Cy, Bo, Al.
INSTANTIATE_TEST_SUITE_P(
    Changes, OptionsRefreshTest,
    ::testing::Values(RefreshCase{"NoChange", 0, false, false, kUntouched},
                      RefreshCase{"ModemPort", 111, false, false, kUntouched},
                      RefreshCase{"DialType", 116, false, false, kUntouched},
                      RefreshCase{"SameSortField", 103, false, false, kUntouched},
                      RefreshCase{"SameDateFormat", 101, false, false, kUntouched},
                      RefreshCase{"DateFormat", 100, false, true, kUntouched},
                      RefreshCase{"ThirdColumn", 123, true, true, kUntouched},
                      RefreshCase{"FourthColumn", 124, true, true, kUntouched},
                      RefreshCase{"SortField", 104, false, true, {"Cy", "Bo", "Al"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OptionsDialogTest, OkTakesTheWordsAndTheWorkingValues) {
    script().onNextModal([](QDialog& dialog) {
        for (int id : {106, 102, 117, 122, 124, 113, 116}) find(dialog, id)->click();
        press(dialog, 1);
    });
    showOptionsDialog(script(), nullptr, options, *document);
    EXPECT_EQ(options.sortChoice(), 4);
    EXPECT_EQ(options.dateFormat(), 2);
    EXPECT_TRUE(options.passwordEnabled());
    EXPECT_EQ(options.thirdColumnChoice(), 3);
    EXPECT_EQ(options.fourthColumnChoice(), 1);
    EXPECT_EQ(options.comPort(), 3);
    EXPECT_EQ(options.dialType(), DialType::Pulse);
    EXPECT_EQ(book.sortKeys(), sortKeyRangeForChoice(4));
}

TEST_F(OptionsDialogTest, StoredWordsWithNoSortFieldStayThatWay) {
    for (int w = Options::kSortFirstName; w <= Options::kSortPhone; ++w) options.setWord(w, 0);
    script().onNextModal([](QDialog& dialog) {
        for (int id = 103; id <= 109; ++id) EXPECT_FALSE(find(dialog, id)->isChecked());
        press(dialog, 1);
    });
    EXPECT_FALSE(showOptionsDialog(script(), nullptr, options, *document).refreshNeeded);
    EXPECT_EQ(options.sortChoice(), 7);
    EXPECT_EQ(firstNames(book), kUntouched);
}

// Sets a new password through "&Set Pasword" inside the Options dialog, then closes that with
// the given button.
void setPasswordThenPress(testing::ScriptedServices& script, const QString& text, int button) {
    // Both callbacks are queued up front and taken in order. The Options dialog takes the first,
    // and pressing 118 inside it opens the password dialog, which takes the second and finishes
    // before the outer button is pressed. Queued the other way round, each dialog would get the
    // other's steps.
    script.onNextModal([button](QDialog& dialog) {
        // Button 118 is disabled until 117 is checked, and a click on a disabled button does
        // nothing.
        find(dialog, 117)->setChecked(true);
        press(dialog, 118);
        press(dialog, button);
    });
    script.onNextModal([text](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Enter / Change Password");
        // This has to equal the password in force, so the caller sets that to "old" beforehand.
        find<QLineEdit>(dialog, 100)->setText("old");
        find<QLineEdit>(dialog, 101)->setText(text);
        find<QLineEdit>(dialog, 102)->setText(text);
        press(dialog, 1);
    });
}

TEST_F(OptionsDialogTest, ANewPasswordTakesEffectOnlyThroughOk) {
    options.setPassword("old");
    setPasswordThenPress(script(), "new", 2);
    showOptionsDialog(script(), nullptr, options, *document);
    EXPECT_EQ(options.password(), "old");
    EXPECT_FALSE(options.passwordEnabled());

    // The password of the cancelled run does not come back with a later OK.
    script().onNextModal([](QDialog& dialog) { press(dialog, 1); });
    showOptionsDialog(script(), nullptr, options, *document);
    EXPECT_EQ(options.password(), "old");

    setPasswordThenPress(script(), "new", 1);
    showOptionsDialog(script(), nullptr, options, *document);
    EXPECT_EQ(options.password(), "new");
    EXPECT_TRUE(options.passwordEnabled());
    EXPECT_EQ(options.pendingPassword(), "");
}

}  // namespace
}  // namespace quillary
