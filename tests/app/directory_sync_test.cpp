#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "app/book_window.h"
#include "app/main_frame.h"
#include "directory/directory_settings.h"
#include "directory/secret_store.h"
#include "kit/template_dialog.h"
#include "kit/toc_button.h"
#include "resources/templates/conflicts_dlg_ids.h"
#include "resources/templates/directory_dlg_ids.h"
#include "resources/templates/dirpass_dlg_ids.h"
#include "support/document_support.h"
#include "support/secret_service.h"
#include "support/slapd_server.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using testing::Bytes;
using testing::SecretServiceFixture;
using testing::SlapdServer;
namespace D = ids::DirectoryDlg;
namespace C = ids::ConflictsDlg;

template <typename T = QWidget>
T* child(QDialog& d, int id) {
    return d.findChild<T*>(QStringLiteral("id%1").arg(id));
}
void click(QDialog& d, int id) { child<QAbstractButton>(d, id)->click(); }
void type(QDialog& d, int id, const QString& text) {
    auto* edit = child<QLineEdit>(d, id);
    edit->selectAll();
    edit->insert(text);
}
QString lastResult(QDialog& d) { return child<QLabel>(d, D::kLastResult)->text(); }

// A real slapd for the suite, each test below an ou of its own; the book of two records beside
// the test's own secret store; the frame made by the test (a sync at start runs as it opens).
class DirectorySyncTest : public testing::WidgetTest {
protected:
    static void SetUpTestSuite() { s_server = new SlapdServer(); }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override {
        WidgetTest::SetUp();
        ASSERT_TRUE(m_secrets.error().isEmpty()) << m_secrets.error().toStdString();
        ASSERT_TRUE(s_server->error().isEmpty()) << s_server->error().toStdString();
        const QString name =
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        m_base = QStringLiteral("ou=%1,%2").arg(name, QLatin1String(SlapdServer::kBase));
        ldap("ldapadd", {},
             QStringLiteral("dn: %1\nobjectClass: organizationalUnit\nou: %2\n")
                 .arg(m_base, name)
                 .toUtf8());
        Bytes b;
        b.dataHeader().u16(2).u16(2).u16(1);
        b.record({"Ann", "Lee", "93/09/29"});
        b.record({"Bert", "Ray", "94/01/02"});
        testing::writeFile(path("DATA.dat"), b.u8(1));
        m_context.workingDirectory = dirPath();
        SecretStore().remove(account());
    }
    void TearDown() override {
        if (m_frame && !m_frame->hasShutDown()) m_frame->close();
        m_frame.reset();
        WidgetTest::TearDown();
    }

    SecretKey account() const {
        return {s_server->url(), QString::fromLatin1(SlapdServer::kRootDn)};
    }
    DirectorySettings settings() const {
        DirectorySettings s;
        s.url = s_server->url();
        s.baseDn = m_base;
        s.bindDn = QString::fromLatin1(SlapdServer::kRootDn);
        return s;
    }
    void openFrame() {
        m_frame = std::make_unique<MainFrame>(m_context);
        m_frame->show();
        m_frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame.get()));
        book().tocButton(0)->setFocus();
    }
    BookWindow& book() { return *m_frame->bookWindow(); }
    void openDirectory(std::function<void(QDialog&)> run) {
        m_frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame.get()));
        const size_t before = script().modalsRun().size();
        script().onNextModal(std::move(run));
        QTest::keyClick(book().tocButton(0), Qt::Key_L, Qt::ControlModifier);
        ASSERT_GT(script().modalsRun().size(), before);
        ASSERT_EQ(script().modalsRun()[before], "DIRECTORY");
    }
    void typeSettings(QDialog& d, const QString& password) {
        type(d, D::kUrl, s_server->url());
        type(d, D::kBaseDn, m_base);
        type(d, D::kBindDn, QString::fromLatin1(SlapdServer::kRootDn));
        type(d, D::kPassword, password);
    }
    QByteArray ldap(const char* program, QStringList arguments, const QByteArray& input = {}) {
        const testing::LdapToolRun run =
            s_server->tool(QStringLiteral("/usr/bin/") + QLatin1String(program), arguments, input);
        EXPECT_EQ(run.exitCode, 0) << program << ": " << run.err.toStdString();
        return run.out;
    }
    // The people below the test's ou, one "cn | title | telephoneNumber" line each, by cn.
    QStringList people() {
        const QByteArray out =
            ldap("ldapsearch", {"-LLL", "-o", "ldif-wrap=no", "-b", m_base,
                                "(objectClass=inetOrgPerson)", "cn", "title", "telephoneNumber"});
        QStringList lines;
        QString cn, title, phone;
        const auto flush = [&] {
            if (!cn.isEmpty()) lines << cn + " | " + title + " | " + phone;
            cn.clear();
            title.clear();
            phone.clear();
        };
        for (const QByteArray& line : out.split('\n')) {
            const QString l = QString::fromUtf8(line);
            if (l.startsWith(QLatin1String("dn: "))) flush();
            if (l.startsWith(QLatin1String("cn: "))) cn = l.mid(4);
            if (l.startsWith(QLatin1String("title: "))) title = l.mid(7);
            if (l.startsWith(QLatin1String("telephoneNumber: "))) phone = l.mid(17);
        }
        flush();
        lines.sort();
        return lines;
    }
    std::vector<std::string> textsOf(const char* first) {
        const Book& b = book().book();
        for (int i = 0; i < b.count(); ++i) {
            if (b.at(i).text(FieldId::FirstName) != first) continue;
            // All ten, the empty ones at the end too.
            std::vector<std::string> texts = b.at(i).texts();
            texts.resize(kFieldCount);
            return texts;
        }
        return {};
    }

    static SlapdServer* s_server;
    SecretServiceFixture m_secrets;
    QString m_base;
    AppContext m_context{script()};
    std::unique_ptr<MainFrame> m_frame;
};
SlapdServer* DirectorySyncTest::s_server = nullptr;

TEST_F(DirectorySyncTest, TestConnectionSignsInOrSaysWhyNot) {
    openFrame();
    openDirectory([&](QDialog& d) {
        typeSettings(d, QStringLiteral("not the password"));
        click(d, D::kTestConnection);
        EXPECT_EQ(lastResult(d), s_server->url() + ": wrong bind DN or password");
        type(d, D::kPassword, QString::fromLatin1(SlapdServer::kRootPassword));
        click(d, D::kTestConnection);
        EXPECT_EQ(lastResult(d), "The server " + s_server->url() + " takes these settings.");
        click(d, TemplateDialog::kCancel);
    });
    // The last password typed is the one kept.
    EXPECT_EQ(SecretStore().read(account()).password,
              QString::fromLatin1(SlapdServer::kRootPassword));
    EXPECT_TRUE(people().isEmpty());  // a test changes nothing
}

TEST_F(DirectorySyncTest, SyncNowPublishesTheBookAndShowsWhatItDid) {
    openFrame();
    openDirectory([&](QDialog& d) {
        typeSettings(d, QString::fromLatin1(SlapdServer::kRootPassword));
        child(d, D::kSyncNow)->setFocus();
        click(d, D::kSyncNow);
        EXPECT_EQ(lastResult(d),
                  "In the book: 0 added, 0 updated, 0 removed.\n"
                  "On the server: 2 added, 0 updated, 0 removed.");
        EXPECT_TRUE(d.isEnabled());
        EXPECT_EQ(d.focusWidget(), child(d, D::kSyncNow));
        click(d, TemplateDialog::kCancel);
    });
    EXPECT_EQ(people(), (QStringList{"Ann Lee |  | ", "Bert Ray |  | "}));
    EXPECT_TRUE(QFile::exists(path("DATA.sync")));
}

// Ann's position changed on the server and in the book, and her phone in the book: the server's
// position is chosen, the book's phone kept, and both sides end with that record.
TEST_F(DirectorySyncTest, AConflictIsSettledFieldByFieldInTheWindow) {
    writeDirectorySettings(path("DATA.dat"), settings());
    ASSERT_EQ(SecretStore().write(account(), QString::fromLatin1(SlapdServer::kRootPassword)),
              std::nullopt);
    openFrame();
    openDirectory([&](QDialog& d) {
        click(d, D::kSyncNow);
        click(d, TemplateDialog::kCancel);
    });
    const QByteArray dn = ldap("ldapsearch", {"-LLL", "-b", m_base, "(cn=Ann Lee)", "1.1"});
    ldap("ldapmodify", {}, dn.trimmed() + "\nchangetype: modify\nreplace: title\ntitle: Manager\n");
    std::vector<std::string> ann = textsOf("Ann");
    ann[static_cast<size_t>(FieldId::Position)] = "Chief";
    ann[static_cast<size_t>(FieldId::Phone)] = "555-1234";
    const RecordId annId = book().book().at(0).id();
    book().document().apply(edits::Replace{{{annId, 0, ann}}});

    openDirectory([&](QDialog& d) {
        script().onNextModal([&](QDialog& c) {
            EXPECT_EQ(c.windowTitle(), "SYNC CONFLICTS");
            EXPECT_EQ(child<QLabel>(c, C::kConflict)->text(),
                      "Conflict 1 of 1: changed in the book and on the server");
            const int position = static_cast<int>(FieldId::Position);
            EXPECT_EQ(child<QLabel>(c, C::kBookValue + position)->text(), "Chief");
            EXPECT_EQ(child<QLabel>(c, C::kServerValue + position)->text(), "Manager");
            EXPECT_EQ(child<QLabel>(c, C::kDiffers + position)->text(), "*");
            child<QComboBox>(c, C::kKeep + position)->setCurrentIndex(1);
            click(c, C::kUseChosen);
            click(c, TemplateDialog::kOk);
        });
        click(d, D::kSyncNow);
        EXPECT_EQ(lastResult(d),
                  "In the book: 0 added, 1 updated, 0 removed.\n"
                  "On the server: 0 added, 1 updated, 0 removed.");
        click(d, TemplateDialog::kCancel);
    });
    EXPECT_EQ(textsOf("Ann"), (std::vector<std::string>{"Ann", "Lee", "93/09/29", "", "", "Manager",
                                                        "555-1234", "", "", ""}));
    EXPECT_EQ(people(), (QStringList{"Ann Lee | Manager | 555-1234", "Bert Ray |  | "}));
    // The whole pull is one step of the history.
    m_frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame.get()));
    QTest::keyClick(book().tocButton(0), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(textsOf("Ann")[static_cast<size_t>(FieldId::Position)], "Chief");
}

TEST_F(DirectorySyncTest, CancellingTheConflictsChangesNothing) {
    writeDirectorySettings(path("DATA.dat"), settings());
    ASSERT_EQ(SecretStore().write(account(), QString::fromLatin1(SlapdServer::kRootPassword)),
              std::nullopt);
    openFrame();
    openDirectory([&](QDialog& d) {
        click(d, D::kSyncNow);
        click(d, TemplateDialog::kCancel);
    });
    const QByteArray dn = ldap("ldapsearch", {"-LLL", "-b", m_base, "(cn=Bert Ray)", "1.1"});
    ldap("ldapmodify", {}, dn.trimmed() + "\nchangetype: modify\nreplace: title\ntitle: Boss\n");
    std::vector<std::string> bert = textsOf("Bert");
    bert[static_cast<size_t>(FieldId::Position)] = "Clerk";
    book().document().apply(edits::Replace{{{book().book().at(1).id(), 0, bert}}});
    const QByteArray state = testing::readFile(path("DATA.sync"));
    openDirectory([&](QDialog& d) {
        script().onNextModal([](QDialog& c) { click(c, TemplateDialog::kCancel); });
        click(d, D::kSyncNow);
        EXPECT_EQ(lastResult(d), "The sync was cancelled: nothing changed.");
        click(d, TemplateDialog::kCancel);
    });
    EXPECT_EQ(textsOf("Bert")[static_cast<size_t>(FieldId::Position)], "Clerk");
    EXPECT_EQ(people(), (QStringList{"Ann Lee |  | ", "Bert Ray | Boss | "}));
    EXPECT_EQ(testing::readFile(path("DATA.sync")), state);
}

// The desktop ends the session while the server is read: the window asks nothing more (no
// conflicts, no result) and the sync writes nothing; the session's end then closes it.
TEST_F(DirectorySyncTest, ASyncThatComesBackAsTheSessionEndsAsksNothing) {
    writeDirectorySettings(path("DATA.dat"), settings());
    ASSERT_EQ(SecretStore().write(account(), QString::fromLatin1(SlapdServer::kRootPassword)),
              std::nullopt);
    bool ending = false;
    m_context.endRequested = [&ending] { return ending; };
    openFrame();
    openDirectory([&](QDialog& d) {
        click(d, D::kSyncNow);
        click(d, TemplateDialog::kCancel);
    });
    const QByteArray dn = ldap("ldapsearch", {"-LLL", "-b", m_base, "(cn=Bert Ray)", "1.1"});
    ldap("ldapmodify", {}, dn.trimmed() + "\nchangetype: modify\nreplace: title\ntitle: Boss\n");
    std::vector<std::string> bert = textsOf("Bert");
    bert[static_cast<size_t>(FieldId::Position)] = "Clerk";
    book().document().apply(edits::Replace{{{book().book().at(1).id(), 0, bert}}});
    const QByteArray state = testing::readFile(path("DATA.sync"));
    openDirectory([&](QDialog& d) {
        ending = true;
        click(d, D::kSyncNow);
        EXPECT_EQ(lastResult(d), "");
        d.reject();
    });
    EXPECT_EQ(textsOf("Bert")[static_cast<size_t>(FieldId::Position)], "Clerk");
    EXPECT_EQ(people(), (QStringList{"Ann Lee |  | ", "Bert Ray | Boss | "}));
    EXPECT_EQ(testing::readFile(path("DATA.sync")), state);
}

// At start the server's entries come in once the book is open; at exit the book's go out
// before it is written.
TEST_F(DirectorySyncTest, SyncAtStartAndAtExitWhenTheSettingsSaySo) {
    DirectorySettings s = settings();
    s.syncAtStart = true;
    s.syncAtExit = true;
    writeDirectorySettings(path("DATA.dat"), s);
    ASSERT_EQ(SecretStore().write(account(), QString::fromLatin1(SlapdServer::kRootPassword)),
              std::nullopt);
    ldap("ldapadd", {},
         QStringLiteral("dn: cn=Cy Outside,%1\nobjectClass: inetOrgPerson\ncn: Cy Outside\n"
                        "sn: Outside\ngivenName: Cy\n")
             .arg(m_base)
             .toUtf8());
    openFrame();
    EXPECT_TRUE(script().messages().empty());
    EXPECT_EQ(book().book().count(), 3);
    EXPECT_EQ(people(), (QStringList{"Ann Lee |  | ", "Bert Ray |  | ", "Cy Outside |  | "}));

    testing::addRecords(book().document(), {{"Dora", "New"}});
    m_frame->close();
    ASSERT_TRUE(m_frame->hasShutDown());
    EXPECT_EQ(people(), (QStringList{"Ann Lee |  | ", "Bert Ray |  | ", "Cy Outside |  | ",
                                     "Dora New |  | "}));
    EXPECT_TRUE(script().messages().empty());
}

TEST_F(DirectorySyncTest, AFailedSyncAtStartIsAMessageAndTheBookOpens) {
    DirectorySettings s = settings();
    s.syncAtStart = true;
    writeDirectorySettings(path("DATA.dat"), s);
    ASSERT_EQ(SecretStore().write(account(), QStringLiteral("not the password")), std::nullopt);
    openFrame();
    ASSERT_EQ(script().messages().size(), 1u);
    EXPECT_EQ(script().messages()[0].notice(),
              (Notice{"The book was not synced: " + s_server->url() + ": wrong bind DN or password",
                      "DIRECTORY", MessageIcon::Exclamation}));
    EXPECT_EQ(book().book().count(), 2);
}

// No password kept: it is asked for; one not given means no sync, and the user is told.
TEST_F(DirectorySyncTest, WithoutAKeptPasswordTheSyncAtStartAsksForIt) {
    DirectorySettings s = settings();
    s.syncAtStart = true;
    writeDirectorySettings(path("DATA.dat"), s);
    script().onNextModal([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "DIRECTORY - Password");
        EXPECT_EQ(child<QLabel>(d, ids::DirpassDlg::kAccount)->text(),
                  "Password for cn=admin,dc=example,dc=org on " + s_server->url() + ":");
        EXPECT_EQ(child<QLineEdit>(d, ids::DirpassDlg::kPassword)->echoMode(), QLineEdit::Password);
        type(d, ids::DirpassDlg::kPassword, QString::fromLatin1(SlapdServer::kRootPassword));
        click(d, TemplateDialog::kOk);
    });
    openFrame();
    EXPECT_TRUE(script().messages().empty());
    EXPECT_EQ(people(), (QStringList{"Ann Lee |  | ", "Bert Ray |  | "}));
    m_frame->close();
    m_frame.reset();
    script().verifyAndReset();

    script().onNextModal([](QDialog& d) { click(d, TemplateDialog::kCancel); });
    openFrame();
    ASSERT_EQ(script().messages().size(), 1u);
    EXPECT_EQ(
        script().messages()[0].notice(),
        (Notice{"The book was not synced with " + s_server->url() + ": no password was given.",
                "DIRECTORY", MessageIcon::Exclamation}));
}

}  // namespace
}  // namespace quillary
