#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "kit/template_list_dialog.h"
#include "kit/template_name_dialog.h"
#include "reports/report_template.h"
#include "support/grab.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using Names = std::vector<std::string>;

class TemplateDialogsTest : public testing::WidgetTest {
protected:
    // The order serves as a mark: a test stores a template with another order under a name already
    // in use, and can then tell which of the two the list holds.
    static ReportTemplate named(std::string name, int16_t order = 1) {
        ReportTemplate t;
        t.name = std::move(name);
        t.order = order;
        return t;
    }
    // In sequence: the replace question, the failed save, the delete question and the failed
    // delete. The texts differ from those of the real report messages, so a match shows that the
    // code used the notices it was given.
    const TemplateListNotices kNotices{
        {"Replace it?", "Q", MessageIcon::Question, MessageButtons::YesNo},
        {"Not saved!", "E", MessageIcon::Information},
        {"Delete it?", "Q", MessageIcon::Question, MessageButtons::YesNo},
        {"Not deleted!", "E", MessageIcon::Stop}};
};

TEST_F(TemplateDialogsTest, TheNameDialogGivesTheNameOrNothingWhenCancelledOrEmpty) {
    script().onNextModal([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "SAVE TEMPLATE");
        testing::grabAndKeep(d, "RPT_SAVE");
        auto* edit = d.findChild<QLineEdit*>("id101");
        EXPECT_TRUE(edit->text().isEmpty());
        EXPECT_EQ(edit->maxLength(), 79);
        edit->setText(QString::fromUtf8("Caf\xC3\xA9 staff"));
        d.findChild<QPushButton*>("id1")->click();
    });
    EXPECT_EQ(askTemplateName(script(), nullptr), std::optional<std::string>("Caf\xE9 staff"));

    script().onNextModal([](QDialog& d) { d.findChild<QPushButton*>("id1")->click(); });
    EXPECT_EQ(askTemplateName(script(), nullptr), std::nullopt);
    script().onNextModal([](QDialog& d) {
        d.findChild<QLineEdit*>("id101")->setText("Staff");
        d.findChild<QPushButton*>("id2")->click();
    });
    EXPECT_EQ(askTemplateName(script(), nullptr), std::nullopt);
    EXPECT_TRUE(script().messages().empty());
}

struct StoreCase {
    const char* name;
    const char* newName;
    // Without a value, the test also demands that no message appears.
    std::optional<MessageResult> answer;  // the replace question, when asked
    bool writes;
    // Compared inside the write callback, so a case that writes nothing can leave it empty.
    Names names;
};

class StoreTest : public TemplateDialogsTest, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(StoreTest, InsertsInNameOrderAndReplacesOnlyOnYes) {
    const StoreCase& c = GetParam();
    ReportTemplateList list;
    list.insert(named("alpha"));
    list.insert(named("STAFF"));
    if (c.answer) script().answerNext(*c.answer);
    int writes = 0;
    const bool stored = storeNamedTemplate<ReportTemplate>(
        script(), nullptr, list, named(c.newName, 4), kNotices, [&](const ReportTemplateList& l) {
            ++writes;
            EXPECT_EQ(l.names(), c.names);
            return true;
        });
    EXPECT_EQ(stored, c.writes);
    EXPECT_EQ(writes, c.writes ? 1 : 0);
    const auto messages = script().takeMessages();
    ASSERT_EQ(messages.size(), c.answer ? 1u : 0u);
    if (c.answer) {
        EXPECT_EQ(messages[0].notice(), (Notice{"Replace it?", "Q", MessageIcon::Question}));
        EXPECT_EQ(messages[0].buttons, MessageButtons::YesNo);
    }
    if (c.writes) {
        EXPECT_EQ(list.at(list.find(c.newName)).order, 4);
    }
}

// Names are matched and sorted without regard to case. "Staff" meets "STAFF", and on Yes the new
// spelling takes its place. "Beta" goes between "alpha" and "STAFF", where plain byte order would
// put both capitals before "alpha".
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreTest,
    ::testing::Values(
        StoreCase{"NewName", "Beta", std::nullopt, true, {"alpha", "Beta", "STAFF"}},
        StoreCase{"CaseDifferentYes", "Staff", MessageResult::Yes, true, {"alpha", "Staff"}},
        StoreCase{"CaseDifferentNo", "Staff", MessageResult::No, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TemplateDialogsTest, AFailedWriteShowsTheOwnersMessage) {
    ReportTemplateList list;
    EXPECT_FALSE(
        storeNamedTemplate<ReportTemplate>(script(), nullptr, list, named("x"), kNotices,
                                           [](const ReportTemplateList&) { return false; }));
    const auto messages = script().takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].notice(), (Notice{"Not saved!", "E", MessageIcon::Information}));
}

class TemplateListDialogTest : public TemplateDialogsTest {
protected:
    static QStringList shown(QListWidget* box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i) texts << box->item(i)->text();
        return texts;
    }
};

TEST_F(TemplateListDialogTest, ShowsTheNamesWithTheFirstSelectedAndGivesTheChosenOne) {
    TemplateListDialog dialog(script(), Names{"alpha", "B\xE9ta", "Staff"}, kNotices,
                              [](int) { return true; });
    EXPECT_EQ(dialog.windowTitle(), "LOAD TEMPLATE");
    auto* box = dialog.control<QListWidget>(101);
    EXPECT_EQ(shown(box), (QStringList{"alpha", QString::fromUtf8("B\xC3\xA9ta"), "Staff"}));
    EXPECT_EQ(dialog.selectedIndex(), 0);
    testing::grabAndKeep(dialog, "RPT_LOAD");
    box->setCurrentRow(2);
    EXPECT_EQ(dialog.selectedIndex(), 2);
    box->clearSelection();
    EXPECT_EQ(dialog.selectedIndex(), -1);

    TemplateListDialog empty(script(), Names{}, kNotices, [](int) { return true; });
    EXPECT_EQ(empty.selectedIndex(), -1);
}

struct DeleteCase {
    const char* name;
    MessageResult answer;
    // Has no effect when the answer is No, as the callback is not called then.
    bool saved;  // what the owner's write gives
};

class DeleteTest : public TemplateListDialogTest,
                   public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteTest, AsksThenRemovesTheLineAndSelectsTheFirstAgain) {
    const DeleteCase& c = GetParam();
    std::vector<int> removed;
    TemplateListDialog dialog(script(), Names{"alpha", "beta", "gamma"}, kNotices, [&](int index) {
        removed.push_back(index);
        return c.saved;
    });
    auto* box = dialog.control<QListWidget>(101);
    box->setCurrentRow(1);
    script().answerNext(c.answer);
    dialog.control<QPushButton>(235)->click();
    const bool yes = c.answer == MessageResult::Yes;
    EXPECT_EQ(shown(box),
              yes ? (QStringList{"alpha", "gamma"}) : (QStringList{"alpha", "beta", "gamma"}));
    EXPECT_EQ(removed, yes ? std::vector<int>{1} : std::vector<int>{});
    EXPECT_EQ(dialog.selectedIndex(), yes ? 0 : 1);
    auto messages = script().takeMessages();
    ASSERT_EQ(messages.size(), yes && !c.saved ? 2u : 1u);
    EXPECT_EQ(messages[0].notice(), (Notice{"Delete it?", "Q", MessageIcon::Question}));
    EXPECT_EQ(messages[0].buttons, MessageButtons::YesNo);
    if (messages.size() == 2) {
        EXPECT_EQ(messages[1].notice(), (Notice{"Not deleted!", "E", MessageIcon::Stop}));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DeleteTest,
                         ::testing::Values(DeleteCase{"Yes", MessageResult::Yes, true},
                                           DeleteCase{"No", MessageResult::No, true},
                                           DeleteCase{"YesButTheWriteFails", MessageResult::Yes,
                                                      false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TemplateListDialogTest, DeleteWithNothingSelectedAsksNothing) {
    TemplateListDialog dialog(script(), Names{"alpha"}, kNotices, [](int) {
        ADD_FAILURE() << "nothing to remove";
        return true;
    });
    dialog.control<QListWidget>(101)->clearSelection();
    dialog.control<QPushButton>(235)->click();
    EXPECT_TRUE(script().messages().empty());
}

// The whole Save and Load operations on data.rpt, with the report messages.
class ReportTemplateFileDialogsTest : public TemplateDialogsTest {
protected:
    // Queues the entry for one dialog, so it has to be called again before each save.
    void enterName(const QString& name) {
        script().onNextModal([name](QDialog& d) {
            d.findChild<QLineEdit*>("id101")->setText(name);
            d.findChild<QPushButton*>("id1")->click();
        });
    }
    TemplateFile<ReportTemplate> file() const { return reportTemplateFile(path("data.rpt")); }
    // Called with the entered name to build the template that is saved.
    const std::function<ReportTemplate(const std::string&)> kMake = [](const std::string& n) {
        return named(n, 2);
    };
};

TEST_F(ReportTemplateFileDialogsTest, SavingUnderACaseDifferentNameAsksAndLeavesOneEntry) {
    enterName("STAFF");
    ASSERT_TRUE(saveTemplateAs<ReportTemplate>(script(), nullptr, file(), kMake));
    enterName("Staff");
    script().answerNext(MessageResult::Yes);
    ASSERT_TRUE(saveTemplateAs<ReportTemplate>(script(), nullptr, file(), kMake));
    const auto messages = script().takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].notice(),
              (Notice{"Report with this name already exists. Do you want to replace it?",
                      "Question", MessageIcon::Question}));
    const QByteArray bytes = testing::readFile(path("data.rpt"));
    EXPECT_EQ(bytes.left(6 + 2 + 2 + 5).toHex(' '), "01 00 01 00 01 00 1e 23 05 00 53 74 61 66 66");
    EXPECT_EQ(bytes.size(), 6 + 95 + 1);
}

TEST_F(ReportTemplateFileDialogsTest, AFileThatCannotBeWrittenSaysSoAndAnEmptyNameSavesNothing) {
    script().onNextModal([](QDialog& d) { d.findChild<QPushButton*>("id1")->click(); });
    EXPECT_FALSE(saveTemplateAs<ReportTemplate>(script(), nullptr, file(), kMake));
    EXPECT_TRUE(script().messages().empty());
    EXPECT_FALSE(QFile::exists(path("data.rpt")));

    enterName("Staff");
    EXPECT_FALSE(saveTemplateAs<ReportTemplate>(
        script(), nullptr, reportTemplateFile(path("missing/data.rpt")), kMake));
    const auto messages = script().takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].notice(), (Notice{"Could not save the report to the disk!", "ERROR",
                                            MessageIcon::Information}));
}

TEST_F(ReportTemplateFileDialogsTest, LoadGivesTheChosenTemplateAndDeleteRewritesTheFile) {
    ReportTemplateList list;
    for (const char* n : {"alpha", "beta", "gamma"}) list.insert(named(n, 3));
    ASSERT_TRUE(writeReportTemplates(path("data.rpt"), list));
    script().answerNext(MessageResult::Yes);
    script().onNextModal([](QDialog& d) {
        d.findChild<QPushButton*>("id235")->click();
        auto* box = d.findChild<QListWidget*>("id101");
        EXPECT_EQ(box->count(), 2);
        box->setCurrentRow(1);
        d.findChild<QPushButton*>("id1")->click();
    });
    const std::optional<ReportTemplate> chosen = loadTemplate(script(), nullptr, file());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->name, "gamma");
    EXPECT_EQ(
        script().takeMessages().at(0).notice(),
        (Notice{"Do you want to Delete the selected item?", "Question", MessageIcon::Question}));
    EXPECT_EQ(readReportTemplates(path("data.rpt")).names(), (Names{"beta", "gamma"}));

    script().onNextModal([](QDialog& d) { d.findChild<QPushButton*>("id2")->click(); });
    EXPECT_EQ(loadTemplate(script(), nullptr, file()), std::nullopt);
}

TEST_F(ReportTemplateFileDialogsTest, ADeleteThatCannotBeWrittenKeepsTheFileAsItWas) {
    ReportTemplateList list;
    list.insert(named("alpha"));
    ASSERT_TRUE(writeReportTemplates(path("data.rpt"), list));
    const QByteArray before = testing::readFile(path("data.rpt"));
    TemplateFile<ReportTemplate> failing = file();
    failing.write = [](const QString&, const ReportTemplateList&) { return false; };
    script().answerNext(MessageResult::Yes);
    script().onNextModal([](QDialog& d) {
        d.findChild<QPushButton*>("id235")->click();
        EXPECT_EQ(d.findChild<QListWidget*>("id101")->count(), 0);
        d.findChild<QPushButton*>("id1")->click();
    });
    EXPECT_EQ(loadTemplate(script(), nullptr, failing), std::nullopt);
    const auto messages = script().takeMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].notice(),
              (Notice{"Could not save the template list to the disk! Item not deleted.", "ERROR",
                      MessageIcon::Information}));
    EXPECT_EQ(testing::readFile(path("data.rpt")), before);
}

}  // namespace
}  // namespace quillary
