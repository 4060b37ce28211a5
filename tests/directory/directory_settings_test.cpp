#include "directory/directory_settings.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include "support/test_support.h"

namespace quillary {
namespace {

using testing::readFile;
using testing::writeFile;

DirectorySettings ldapSettings() {
    DirectorySettings s;
    s.url = "ldap://127.0.0.1:3890";
    s.startTls = true;
    s.baseDn = "ou=People,dc=example,dc=org";
    s.bindDn = "cn=O\\27Brien\\2C Jr.,dc=example,dc=org";
    s.filter = "(ou=Caf\u00e9)";
    s.caFile = "/etc/ssl/ca.pem";
    s.syncAtExit = true;
    s.conflicts = ConflictPolicy::Remote;
    return s;
}

const QByteArray kLdapText =
    "# Directory settings of the book; the password is kept in the desktop's secret store.\n"
    "url=ldap://127.0.0.1:3890\n"
    "starttls=yes\n"
    "base=ou=People,dc=example,dc=org\n"
    "bind-dn=cn=O\\27Brien\\2C Jr.,dc=example,dc=org\n"
    "filter=(ou=Caf\xC3\xA9)\n"
    "ca-file=/etc/ssl/ca.pem\n"
    "user=\n"
    "sync-at-start=no\n"
    "sync-at-exit=yes\n"
    "conflicts=remote\n";

TEST(DirectorySettingsFile, WritesEverySettingAndReadsItBack) {
    EXPECT_EQ(serializeDirectorySettings(ldapSettings()), kLdapText);
    EXPECT_EQ(parseDirectorySettings(kLdapText), ldapSettings());
    EXPECT_EQ(parseDirectorySettings(serializeDirectorySettings({})), DirectorySettings{});
}

TEST(DirectorySettingsFile, ReadsWhatItKnowsAndPassesOverTheRest) {
    DirectorySettings carddav;
    carddav.url = "https://dav.example.org/ann/contacts/";
    carddav.user = "ann";
    DirectorySettings keepBoth = carddav;
    keepBoth.syncAtStart = true;
    struct Case {
        const char* what;
        QByteArray text;
        DirectorySettings expected;
    };
    const Case cases[] = {
        {"lines ended by CR LF", "url=https://dav.example.org/ann/contacts/\r\nuser=ann\r\n",
         carddav},
        {"comments, blank lines, unknown keys and a password are passed over",
         "# mine\n\nurl=https://dav.example.org/ann/contacts/\ncolour=red\npassword=secret\n"
         "no equals sign\n user = ann",
         [] {
             DirectorySettings s;
             s.url = "https://dav.example.org/ann/contacts/";
             s.user = " ann";
             return s;
         }()},
        {"values it cannot read keep the defaults",
         "url=https://dav.example.org/ann/contacts/\nuser=ann\nsync-at-start=yes\n"
         "starttls=maybe\nsync-at-exit=1\nconflicts=mine\n",
         keepBoth},
        {"the last of a key twice counts",
         "url=x\nurl=https://dav.example.org/ann/contacts/\nuser=ann", carddav},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseDirectorySettings(c.text), c.expected) << c.what;
    }
    EXPECT_EQ(parseDirectorySettings("url=ldap://h\nfilter=(ou=Caf\xE9)\n"), std::nullopt)
        << "not UTF-8";
}

TEST(DirectorySettingsFile, TheScopeNamesTheServerAndThePartOfItTheBookHolds) {
    EXPECT_EQ(ldapSettings().scope(),
              "ldap://127.0.0.1:3890\nou=People,dc=example,dc=org\n(ou=Caf\xC3\xA9)");
    DirectorySettings carddav;
    carddav.url = "HTTPS://dav.example.org/ann/contacts/";
    carddav.baseDn = "ignored";
    EXPECT_EQ(carddav.scope(), "HTTPS://dav.example.org/ann/contacts/");
    EXPECT_TRUE(carddav.isCardDav());
    EXPECT_FALSE(carddav.isLdap());
    EXPECT_TRUE(ldapSettings().isLdap());
}

TEST(DirectorySettingsFile, ConflictPolicyNames) {
    for (ConflictPolicy p :
         {ConflictPolicy::KeepBoth, ConflictPolicy::Local, ConflictPolicy::Remote}) {
        EXPECT_EQ(conflictPolicyNamed(nameOf(p)), p);
    }
    EXPECT_EQ(nameOf(ConflictPolicy::KeepBoth), "keep-both");
    EXPECT_EQ(conflictPolicyNamed("Local"), std::nullopt);
}

class DirectorySettingsTest : public testing::TempDirTest {};

TEST_F(DirectorySettingsTest, AreKeptBesideTheBook) {
    EXPECT_EQ(readDirectorySettings(path("DATA.dat")).settings, DirectorySettings{});
    EXPECT_EQ(readDirectorySettings(path("DATA.dat")).notice, std::nullopt);
    ASSERT_TRUE(writeDirectorySettings(path("DATA.dat"), ldapSettings()));
    EXPECT_EQ(readFile(path("DATA.directory")), kLdapText);
    EXPECT_EQ(readDirectorySettings(path("DATA.dat")).settings, ldapSettings());
}

TEST_F(DirectorySettingsTest, AValueOfMoreThanOneLineIsNeverWritten) {
    DirectorySettings s = ldapSettings();
    s.filter = "(ou=Sales)\nurl=ldap://elsewhere";
    EXPECT_EQ(s.invalidity(), "the filter must be one line");
    s.filter.clear();
    s.bindDn = "cn=a\r";
    EXPECT_EQ(s.invalidity(), "the bind-dn must be one line");
    EXPECT_FALSE(writeDirectorySettings(path("DATA.dat"), s));
    EXPECT_FALSE(QFileInfo::exists(path("DATA.directory")));
    EXPECT_EQ(ldapSettings().invalidity(), "");
}

TEST_F(DirectorySettingsTest, AnAddressHoldingAPasswordIsNeverWritten) {
    for (const char* url : {"https://ann:hunter2@dav.example.org/", "ldap://ann:hunter2@127.0.0.1",
                            "http://:hunter2@127.0.0.1:5232/"}) {
        DirectorySettings s = ldapSettings();
        s.url = QString::fromLatin1(url);
        EXPECT_EQ(s.invalidity(),
                  "the url must not hold a password; it is kept in the desktop's secret store")
            << url;
        EXPECT_FALSE(writeDirectorySettings(path("DATA.dat"), s)) << url;
    }
    EXPECT_FALSE(QFileInfo::exists(path("DATA.directory")));
}

TEST_F(DirectorySettingsTest, AFileThatCannotBeReadIsKeptAside) {
    const QDateTime now(QDate(2026, 12, 31), QTime(9, 30, 5));
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"not UTF-8", "url=ldap://h\nfilter=(ou=Caf\xE9)\n"},
        {"larger than a settings file", QByteArray(64 * 1024 + 1, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path("DATA.directory.refused-20261231-093005"));
        writeFile(path("DATA.directory"), c.bytes);
        const DirectorySettingsRead read = readDirectorySettings(path("DATA.dat"), now);
        EXPECT_EQ(read.settings, DirectorySettings{});
        EXPECT_EQ(read.notice,
                  (Notice{"The directory settings file DATA.directory could not be read; it is "
                          "kept as DATA.directory.refused-20261231-093005. The settings start "
                          "empty.",
                          "WARNING", MessageIcon::Exclamation}));
        EXPECT_EQ(readFile(path("DATA.directory.refused-20261231-093005")), c.bytes);
    }
}

}  // namespace
}  // namespace quillary
