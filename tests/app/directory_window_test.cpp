#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "app/book_window.h"
#include "app/main_frame.h"
#include "directory/conflicts_dialog.h"
#include "directory/directory_dialog.h"
#include "directory/secret_store.h"
#include "kit/template_dialog.h"
#include "kit/toc_button.h"
#include "resources/templates/conflicts_dlg_ids.h"
#include "resources/templates/directory_dlg_ids.h"
#include "support/grab.h"
#include "support/radicale_server.h"
#include "support/secret_service.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using testing::Bytes;
using testing::SecretServiceFixture;
namespace D = ids::DirectoryDlg;
namespace C = ids::ConflictsDlg;

template <typename T = QWidget>
T* child(QDialog& d, int id) {
    return d.findChild<T*>(QStringLiteral("id%1").arg(id));
}
void click(QDialog& d, int id) { child<QAbstractButton>(d, id)->click(); }
// Types into the field (as a paste: the keys of the test cannot give every letter).
void type(QDialog& d, int id, const QString& text) {
    auto* edit = child<QLineEdit>(d, id);
    edit->selectAll();
    edit->insert(text);
}
QString lastResult(QDialog& d) { return child<QLabel>(d, D::kLastResult)->text(); }

const SecretKey kAccount{QStringLiteral("ldap://127.0.0.1:3890"),
                         QStringLiteral("cn=Jiří Nováček,dc=example,dc=org")};

// A book of two records, the frame open on it, and the test's own secret store; peers come from
// `m_peers`, which says what each test's server does.
class DirectoryWindowTest : public testing::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        ASSERT_TRUE(m_secrets.error().isEmpty()) << m_secrets.error().toStdString();
        Bytes b;
        b.dataHeader().u16(2).u16(2).u16(1);
        b.record({"Ann", "Lee", "93/09/29"});
        b.record({"Bert", "Ray", "94/01/02"});
        testing::writeFile(path("DATA.dat"), b.u8(1));
        m_context.workingDirectory = dirPath();
        m_context.peerMaker = [this](const DirectorySettings& s, const QString& password)
            -> std::variant<std::unique_ptr<SyncPeer>, PeerFailure> {
            m_passwordsUsed.push_back(password);
            return PeerFailure{QStringLiteral("%1 did not answer.").arg(s.url)};
        };
        m_frame = std::make_unique<MainFrame>(m_context);
        m_frame->show();
        m_frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame.get()));
        book().tocButton(1)->setFocus();
        // The keyring lives as long as the test program: no password from another test.
        SecretStore().remove(kAccount);
    }
    void TearDown() override {
        // Settings a test saved would have the frame sync as it closes.
        QFile::remove(path("DATA.directory"));
        if (!m_frame->hasShutDown()) m_frame->close();
        m_frame.reset();
        WidgetTest::TearDown();
    }
    BookWindow& book() { return *m_frame->bookWindow(); }
    // Ctrl+L from the second table-of-contents button, the window run by `run`.
    void openDirectory(std::function<void(QDialog&)> run) {
        m_frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame.get()));
        const size_t before = script().modalsRun().size();
        script().onNextModal(std::move(run));
        QTest::keyClick(book().tocButton(1), Qt::Key_L, Qt::ControlModifier);
        ASSERT_GT(script().modalsRun().size(), before);
        ASSERT_EQ(script().modalsRun()[before], "DIRECTORY");
    }
    // The settings of an LDAP server, typed as a user would.
    static void typeLdapSettings(QDialog& d) {
        type(d, D::kUrl, QStringLiteral("ldap://127.0.0.1:3890"));
        type(d, D::kBaseDn, QStringLiteral("ou=People,dc=example,dc=org"));
        type(d, D::kBindDn, QStringLiteral("cn=Jiří Nováček,dc=example,dc=org"));
        type(d, D::kFilter, QStringLiteral("(ou=Sales)"));
        child<QCheckBox>(d, D::kStartTls)->click();
        child<QCheckBox>(d, D::kSyncAtExit)->click();
    }

    SecretServiceFixture m_secrets;
    AppContext m_context{script()};
    std::unique_ptr<MainFrame> m_frame;
    std::vector<QString> m_passwordsUsed;
};

TEST_F(DirectoryWindowTest, CloseSavesTheSettingsBesideTheBookAndTheyComeBack) {
    openDirectory([&](QDialog& d) {
        EXPECT_EQ(d.focusWidget(), child(d, D::kUrl));
        typeLdapSettings(d);
        click(d, TemplateDialog::kCancel);
    });
    EXPECT_EQ(testing::readFile(path("DATA.directory")),
              QByteArray("# Directory settings of the book; the password is kept in the desktop's "
                         "secret store.\n"
                         "url=ldap://127.0.0.1:3890\n"
                         "starttls=yes\n"
                         "base=ou=People,dc=example,dc=org\n"
                         "bind-dn=cn=Jiří Nováček,dc=example,dc=org\n"
                         "filter=(ou=Sales)\n"
                         "ca-file=\n"
                         "user=\n"
                         "sync-at-start=no\n"
                         "sync-at-exit=yes\n"
                         "conflicts=keep-both\n"));
    // The book window has the keyboard back where it was.
    EXPECT_TRUE(book().tocButton(1)->hasFocus());
    openDirectory([&](QDialog& d) {
        EXPECT_EQ(child<QLineEdit>(d, D::kUrl)->text(), "ldap://127.0.0.1:3890");
        EXPECT_EQ(child<QLineEdit>(d, D::kBindDn)->text(), "cn=Jiří Nováček,dc=example,dc=org");
        EXPECT_TRUE(child<QCheckBox>(d, D::kStartTls)->isChecked());
        EXPECT_FALSE(child<QCheckBox>(d, D::kSyncAtStart)->isChecked());
        EXPECT_TRUE(child<QCheckBox>(d, D::kSyncAtExit)->isChecked());
        click(d, TemplateDialog::kCancel);
    });
}

// For a CardDAV server the name field is the user's name.
TEST_F(DirectoryWindowTest, ACardDavUrlKeepsTheNameAsTheUser) {
    openDirectory([&](QDialog& d) {
        type(d, D::kUrl, QStringLiteral("https://dav.example.org/"));
        type(d, D::kBindDn, QStringLiteral("ann"));
        click(d, TemplateDialog::kCancel);
    });
    const QByteArray file = testing::readFile(path("DATA.directory"));
    EXPECT_TRUE(file.contains("\nbind-dn=\n")) << file.toStdString();
    EXPECT_TRUE(file.contains("\nuser=ann\n")) << file.toStdString();
}

TEST_F(DirectoryWindowTest, ATypedPasswordGoesToTheSecretStoreAndIsNeverShownBack) {
    openDirectory([&](QDialog& d) {
        auto* password = child<QLineEdit>(d, D::kPassword);
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        typeLdapSettings(d);
        type(d, D::kPassword, QStringLiteral("pässwörd 1"));
        click(d, D::kTestConnection);
        EXPECT_EQ(password->text(), "");
        EXPECT_EQ(lastResult(d), "ldap://127.0.0.1:3890 did not answer.");
        click(d, TemplateDialog::kCancel);
    });
    EXPECT_EQ(m_passwordsUsed, std::vector<QString>{"pässwörd 1"});
    const SecretRead stored = SecretStore().read(kAccount);
    EXPECT_EQ(stored.password, QStringLiteral("pässwörd 1"));
    EXPECT_FALSE(testing::readFile(path("DATA.directory")).contains("pässwörd"));
    // The next time it comes from the store.
    openDirectory([&](QDialog& d) {
        EXPECT_EQ(child<QLineEdit>(d, D::kPassword)->text(), "");
        click(d, D::kSyncNow);
        EXPECT_EQ(lastResult(d), "ldap://127.0.0.1:3890 did not answer.");
        click(d, TemplateDialog::kCancel);
    });
    EXPECT_EQ(m_passwordsUsed, (std::vector<QString>{"pässwörd 1", "pässwörd 1"}));
}

TEST_F(DirectoryWindowTest, WithNoPasswordAnywhereTheUserIsAskedToTypeIt) {
    openDirectory([&](QDialog& d) {
        typeLdapSettings(d);
        click(d, D::kSyncNow);
        EXPECT_EQ(d.focusWidget(), child(d, D::kPassword));
        EXPECT_EQ(lastResult(d), "");
        click(d, TemplateDialog::kCancel);
    });
    ASSERT_EQ(script().messages().size(), 1u);
    EXPECT_EQ(script().messages()[0].notice(),
              (Notice{"Type the password for cn=Jiří Nováček,dc=example,dc=org on "
                      "ldap://127.0.0.1:3890.",
                      "DIRECTORY", MessageIcon::Exclamation}));
    EXPECT_TRUE(m_passwordsUsed.empty());
}

// An anonymous bind asks for no password.
TEST_F(DirectoryWindowTest, AnAnonymousBindNeedsNoPassword) {
    openDirectory([&](QDialog& d) {
        type(d, D::kUrl, QStringLiteral("ldap://127.0.0.1:3890"));
        click(d, D::kTestConnection);
        EXPECT_EQ(lastResult(d), "ldap://127.0.0.1:3890 did not answer.");
        click(d, TemplateDialog::kCancel);
    });
    EXPECT_EQ(m_passwordsUsed, std::vector<QString>{""});
}

TEST_F(DirectoryWindowTest, EveryFieldAndButtonIsReachedByItsLetterAndNamed) {
    openDirectory([&](QDialog& d) {
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &d; }, 2000));
        const struct {
            Qt::Key key;
            int id;
            const char* name;
        } cases[] = {
            {Qt::Key_U, D::kUrl, "Server URL"},
            {Qt::Key_B, D::kBaseDn, "Base DN"},
            {Qt::Key_D, D::kBindDn, "Bind DN or user name"},
            {Qt::Key_F, D::kFilter, "Filter"},
            {Qt::Key_A, D::kCaFile, "CA file"},
            {Qt::Key_P, D::kPassword, "Password"},
        };
        for (const auto& c : cases) {
            QTest::keyClick(QApplication::focusWidget(), c.key, Qt::AltModifier);
            EXPECT_TRUE(child(d, c.id)->hasFocus()) << c.name;
            EXPECT_EQ(child(d, c.id)->accessibleName(), c.name);
        }
        const struct {
            Qt::Key key;
            int id;
            const char* name;
        } toggles[] = {
            {Qt::Key_L, D::kStartTls, "Start TLS"},
            {Qt::Key_R, D::kSyncAtStart, "Sync at start"},
            {Qt::Key_X, D::kSyncAtExit, "Sync at exit"},
        };
        for (const auto& c : toggles) {
            QTest::keyClick(QApplication::focusWidget(), c.key, Qt::AltModifier);
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return child<QCheckBox>(d, c.id)->isChecked(); }, 2000))
                << c.name;
            EXPECT_EQ(child(d, c.id)->accessibleName(), c.name);
        }
        for (const auto& [id, name] :
             std::vector<std::pair<int, const char*>>{{D::kTestConnection, "Test connection"},
                                                      {D::kSyncNow, "Sync now"},
                                                      {D::kBrowse, "Browse..."},
                                                      {D::kHelp, "Help"},
                                                      {TemplateDialog::kCancel, "Close"}}) {
            EXPECT_EQ(child(d, id)->accessibleName(), name);
        }
        // Alt+W browses for the CA file; a button's letter presses it visibly, which takes a
        // moment.
        script().answerNextOpenFile(QStringLiteral("/etc/ssl/certs/test-ca.pem"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return child<QLineEdit>(d, D::kCaFile)->text() == "/etc/ssl/certs/test-ca.pem"; },
            2000));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return d.result() == QDialog::Rejected; }, 2000));
    });
    // The book window, active again, has the keyboard on the button it was opened from.
    m_frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame.get()));
    EXPECT_TRUE(book().tocButton(1)->hasFocus());
}

TEST_F(DirectoryWindowTest, HelpShowsTheWindowsBox) {
    openDirectory([&](QDialog& d) {
        script().onNextModal([](QDialog& box) { box.accept(); });
        click(d, D::kHelp);
        click(d, TemplateDialog::kCancel);
    });
    EXPECT_EQ(script().modalsRun().size(), 2u);
    EXPECT_EQ(script().modalsRun()[1], "DIRECTORY");
}

TEST_F(DirectoryWindowTest, ThePictureShowsTheFieldsAndTheResult) {
    openDirectory([&](QDialog& d) {
        typeLdapSettings(d);
        type(d, D::kPassword, QStringLiteral("x"));
        click(d, D::kTestConnection);
        const QImage grab = testing::grabAndKeep(d, QStringLiteral("DIRECTORY_DLG"));
        const QColor ink = d.palette().color(QPalette::WindowText);
        const QColor paper = d.palette().color(QPalette::Window);
        auto inked = [&](QWidget* w) {
            const QRect r = w->geometry();
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if (testing::isInked(grab.pixelColor(x, y), ink, paper)) return true;
            return false;
        };
        EXPECT_TRUE(inked(child(d, D::kLastResult)));
        EXPECT_TRUE(inked(child(d, D::kUrlLabel)));
        // The fields are white, the window's paper around them.
        const QRect url = child(d, D::kUrl)->geometry();
        EXPECT_EQ(grab.pixelColor(url.right() - 3, url.center().y()), QColor(Qt::white));
        EXPECT_EQ(grab.pixelColor(url.left() - 3, url.center().y()), paper);
        click(d, TemplateDialog::kCancel);
    });
}

// A CardDAV address book on a real Radicale: the name field is the user who signs in.
TEST_F(DirectoryWindowTest, ACardDavAddressBookIsTestedAndSyncedWithItsUser) {
    testing::RadicaleServer radicale;
    radicale.addUser(QStringLiteral("ann"), QStringLiteral("ann's password"));
    const QString addressBook =
        radicale.addAddressBook(QStringLiteral("ann"), QStringLiteral("staff"));
    ASSERT_TRUE(radicale.start()) << radicale.log().toStdString();
    m_context.peerMaker = {};  // the program's own peers
    openDirectory([&](QDialog& d) {
        type(d, D::kUrl, radicale.url() + addressBook);
        type(d, D::kBindDn, QStringLiteral("ann"));
        type(d, D::kPassword, QStringLiteral("not hers"));
        click(d, D::kTestConnection);
        EXPECT_EQ(lastResult(d), radicale.url() + ": wrong user name or password");
        type(d, D::kPassword, QStringLiteral("ann's password"));
        click(d, D::kTestConnection);
        EXPECT_EQ(lastResult(d),
                  "The server " + radicale.url() + addressBook + " takes these settings.");
        click(d, D::kSyncNow);
        EXPECT_EQ(lastResult(d),
                  "In the book: 0 added, 0 updated, 0 removed.\n"
                  "On the server: 2 added, 0 updated, 0 removed.");
        click(d, TemplateDialog::kCancel);
    });
    EXPECT_EQ(SecretStore().read({radicale.url() + addressBook, QStringLiteral("ann")}).password,
              QStringLiteral("ann's password"));
}

// A bus with no secret service: the password typed serves while the window is open, and the
// user is told it is not kept.
TEST(DirectoryWindowWithoutSecretStore, ThePasswordTypedServesUntilTheWindowCloses) {
    SecretServiceFixture bus(SecretServiceFixture::Keyring::None);
    ASSERT_TRUE(bus.error().isEmpty()) << bus.error().toStdString();
    testing::ScopedScriptedServices script;
    QTemporaryDir dir;
    BookDocument document;
    document.open(dir.path(), std::nullopt);
    std::vector<QString> used;
    PeerMaker maker =
        [&](const DirectorySettings&,
            const QString& password) -> std::variant<std::unique_ptr<SyncPeer>, PeerFailure> {
        used.push_back(password);
        return PeerFailure{QStringLiteral("no server")};
    };
    {
        DirectoryDialog d(*script, document, maker, {});
        d.show();
        type(d, D::kUrl, QStringLiteral("https://dav.example.org/"));
        type(d, D::kBindDn, QStringLiteral("ann"));
        type(d, D::kPassword, QStringLiteral("typed"));
        click(d, D::kTestConnection);
        click(d, D::kSyncNow);
        EXPECT_EQ(lastResult(d), "no server");
    }
    EXPECT_EQ(used, (std::vector<QString>{"typed", "typed"}));
    ASSERT_EQ(script->messages().size(), 1u);
    EXPECT_EQ(script->messages()[0].notice(),
              (Notice{"The desktop's secret store did not keep the password for ann on "
                      "https://dav.example.org/ (The name org.freedesktop.secrets was not "
                      "provided by any .service files). The password is asked for each time "
                      "instead.",
                      "DIRECTORY", MessageIcon::Exclamation}));
}

// The conflicts of a sync, one after the other.
class ConflictsDialogTest : public testing::WidgetTest {
protected:
    std::vector<SyncConflict> m_conflicts{
        {7, "uid=7", std::vector<std::string>{"Ann", "Lee", "93/09/29", "North", "", "", "555-1"},
         std::vector<std::string>{"Ann", "Lee-Ray", "93/09/29", "South", "", "", "555-1"},
         ConflictPolicy::KeepBoth, std::nullopt},
        {8, "uid=8", std::nullopt, std::vector<std::string>{"Bert", "Ray", "94/01/02"},
         ConflictPolicy::KeepBoth, std::nullopt},
    };
};

TEST_F(ConflictsDialogTest, ShowsBothVersionsSideBySideWithTheDifferencesMarked) {
    ConflictsDialog d(script(), m_conflicts);
    EXPECT_EQ(d.windowTitle(), "SYNC CONFLICTS");
    EXPECT_EQ(child<QLabel>(d, C::kConflict)->text(),
              "Conflict 1 of 2: changed in the book and on the server");
    const QStringList book = {"Ann", "Lee", "93/09/29", "North", "", "", "555-1", "", "", ""};
    const QStringList server = {"Ann", "Lee-Ray", "93/09/29", "South", "", "", "555-1", "", "", ""};
    for (int f = 0; f < kFieldCount; ++f) {
        EXPECT_EQ(child<QLabel>(d, C::kBookValue + f)->text(), book[f]) << f;
        EXPECT_EQ(child<QLabel>(d, C::kServerValue + f)->text(), server[f]) << f;
        EXPECT_EQ(child<QLabel>(d, C::kDiffers + f)->text(), book[f] == server[f] ? "" : "*") << f;
        auto* keep = child<QComboBox>(d, C::kKeep + f);
        EXPECT_EQ(keep->currentText(), book[f]) << f;
        EXPECT_EQ(keep->count(), book[f] == server[f] ? 1 : 2) << f;
    }
    EXPECT_EQ(child<QLabel>(d, C::kSettled)->text(), "Settled: both versions kept.");
    EXPECT_EQ(child(d, C::kKeep + 1)->accessibleName(), "Last Name to keep");
    EXPECT_EQ(child<QLabel>(d, C::kFirstLabel + 1)->buddy(), child(d, C::kKeep + 1));
    const QImage grab = testing::grabAndKeep(d, QStringLiteral("CONFLICTS_DLG"));
    const QColor ink = d.palette().color(QPalette::WindowText);
    const QColor paper = d.palette().color(QPalette::Window);
    auto inked = [&](int id) {
        const QRect r = child(d, id)->geometry();
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (testing::isInked(grab.pixelColor(x, y), ink, paper)) return true;
        return false;
    };
    EXPECT_FALSE(inked(C::kDiffers + 0));
    EXPECT_TRUE(inked(C::kDiffers + 1));

    click(d, C::kNext);
    EXPECT_EQ(child<QLabel>(d, C::kConflict)->text(),
              "Conflict 2 of 2: deleted in the book, changed on the server");
    EXPECT_EQ(child<QLabel>(d, C::kBookValue + 0)->text(), "");
    EXPECT_EQ(child<QComboBox>(d, C::kKeep + 0)->currentText(), "Bert");
    EXPECT_FALSE(child(d, C::kNext)->isEnabled());
}

TEST_F(ConflictsDialogTest, ValuesChosenOrTypedFieldByFieldMakeOneRecordAndKeepBothUndoesIt) {
    ConflictsDialog d(script(), m_conflicts);
    child<QComboBox>(d, C::kKeep + 1)->setCurrentIndex(1);  // the server's last name
    child<QComboBox>(d, C::kKeep + 9)->setEditText(QStringLiteral("typed"));
    click(d, C::kUseChosen);
    ASSERT_TRUE(m_conflicts[0].merged);
    EXPECT_EQ(*m_conflicts[0].merged,
              (std::vector<std::string>{"Ann", "Lee-Ray", "93/09/29", "North", "", "", "555-1", "",
                                        "", "typed"}));
    EXPECT_EQ(d.current(), 1u);  // on to the next
    click(d, C::kKeepBoth);
    EXPECT_FALSE(m_conflicts[1].merged);
    EXPECT_EQ(m_conflicts[1].resolution, ConflictPolicy::KeepBoth);
    EXPECT_EQ(d.focusWidget(), child(d, TemplateDialog::kOk));
    // Back to the first: its choices as made, and Keep both takes them back.
    click(d, C::kPrevious);
    EXPECT_EQ(child<QComboBox>(d, C::kKeep + 1)->currentText(), "Lee-Ray");
    EXPECT_EQ(child<QLabel>(d, C::kSettled)->text(), "Settled: one record of the values chosen.");
    click(d, C::kKeepBoth);
    EXPECT_FALSE(m_conflicts[0].merged);
    EXPECT_EQ(m_conflicts[0].resolution, ConflictPolicy::KeepBoth);
}

}  // namespace
}  // namespace quillary
