// Real clients on the other side of the book's address book: vdirsyncer syncs it to a folder of
// cards and khard reads that folder, as a desktop user's tools do.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "carddav_servers.h"
#include "directory/carddav_card.h"
#include "directory/carddav_peer.h"
#include "exchange/record_uid.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using testing::ServerKind;
using Texts = std::vector<std::string>;

const Texts kAnn{"Ann",   "Lee",      "93/01/02", "Sales",     "North",
                 "Clerk", "555-1234", "555-9",    "ann@x.org", "one\r\ntwo"};
const Texts kBo{"Bo", "Ek", "", "", "", "", "", "", "", ""};

class WithVdirsyncerAndKhard : public ::testing::TestWithParam<ServerKind> {
protected:
    void SetUp() override {
        if (!testing::serverOf(GetParam()).running()) {
            ASSERT_TRUE(testing::serverOf(GetParam()).start());
        }
        m_book = testing::freshAddressBook(GetParam());
        ASSERT_FALSE(m_book.isEmpty());
        QDir(m_dir.path()).mkpath(QStringLiteral("cards"));
        QDir(m_dir.path()).mkpath(QStringLiteral("status"));
        const CardDavSettings s = testing::settingsFor(GetParam(), m_book);
        QString remote =
            QStringLiteral("type = \"carddav\"\nurl = \"%1\"\n").arg(s.server.url.toString());
        if (!s.server.user.isEmpty()) {
            remote += QStringLiteral("username = \"%1\"\npassword = \"%2\"\n")
                          .arg(s.server.user, s.server.password);
        }
        testing::writeFile(path("vdirsyncer.conf"),
                           QStringLiteral("[general]\nstatus_path = \"%1/\"\n\n"
                                          "[pair book]\na = \"book_remote\"\nb = \"book_local\"\n"
                                          "collections = null\n\n"
                                          "[storage book_remote]\n%2\n"
                                          "[storage book_local]\ntype = \"filesystem\"\n"
                                          "path = \"%3/\"\nfileext = \".vcf\"\n")
                               .arg(path("status"), remote, path("cards"))
                               .toUtf8());
        // The user's edit in khard's editor: Ann becomes a manager.
        testing::writeFile(path("retitle.sh"),
                           "#!/bin/sh\nsed -i 's/^Title: Clerk$/Title: Manager/' \"$1\"\n");
        QFile::setPermissions(path("retitle.sh"), QFile::ReadOwner | QFile::ExeOwner);
        testing::writeFile(path("khard.conf"),
                           QStringLiteral("[addressbooks]\n[[book]]\npath = %1/\n\n[general]\n"
                                          "default_action = list\neditor = %2\n"
                                          "merge_editor = /bin/false\n")
                               .arg(path("cards"), path("retitle.sh"))
                               .toUtf8());
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Runs a client to its end; its standard output.
    QByteArray run(const QString& program, QStringList arguments) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        process.setProcessEnvironment(env);
        process.start(program, arguments);
        process.closeWriteChannel();  // nobody at the keyboard
        EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
        const QByteArray out = process.readAllStandardOutput();
        EXPECT_EQ(process.exitCode(), 0)
            << program.toStdString() << " " << arguments.join(u' ').toStdString() << ": "
            << process.readAllStandardError().toStdString();
        return out;
    }
    void vdirsyncer(const QString& command) {
        run(QStringLiteral("vdirsyncer"), {QStringLiteral("-c"), path("vdirsyncer.conf"), command});
    }
    // khard's lines of values (tab-separated), in its order.
    QList<QByteArray> khard(const QString& command) {
        QList<QByteArray> lines;
        for (const QByteArray& line :
             run(QStringLiteral("khard"),
                 {QStringLiteral("-c"), path("khard.conf"), command, QStringLiteral("--parsable")})
                 .split('\n')) {
            if (line.contains('\t')) lines << line;
        }
        return lines;
    }
    // The card file in the synced folder that holds this UID.
    QString cardFileOf(const std::string& uid) {
        QDirIterator it(path("cards"), {QStringLiteral("*.vcf")});
        while (it.hasNext()) {
            const QString file = it.next();
            if (testing::readFile(file).contains(QByteArray::fromStdString(uid))) return file;
        }
        return {};
    }

    QTemporaryDir m_dir;
    QString m_book;
};

TEST_P(WithVdirsyncerAndKhard, ReadTheBooksCardsAndTheirEditsComeBackWithAnAddressKept) {
    CardDavPeer peer(testing::settingsFor(GetParam(), m_book));
    peer.setRecordIds({7, 8});
    ASSERT_EQ(peer.create(7, kAnn).outcome, PeerWrite::Outcome::Done);
    ASSERT_EQ(peer.create(8, kBo).outcome, PeerWrite::Outcome::Done);
    const PeerChanges first = std::get<PeerChanges>(peer.fetch(""));

    vdirsyncer(QStringLiteral("discover"));
    vdirsyncer(QStringLiteral("sync"));
    EXPECT_EQ(khard(QStringLiteral("list")),
              (QList<QByteArray>{
                  "urn:uuid:e99571e8-647f-563a-a281-d85f281bd1dc\tAnn Lee\tbook",
                  "urn:uuid:" + QByteArray::fromStdString(recordUid(8)) + "\tBo Ek\tbook"}));
    EXPECT_EQ(khard(QStringLiteral("phone")),
              (QList<QByteArray>{"555-9\tAnn Lee\twork, fax", "555-1234\tAnn Lee\twork, voice"}));
    EXPECT_EQ(khard(QStringLiteral("email")), (QList<QByteArray>{"ann@x.org\tAnn Lee\twork"}));

    // On the desktop, Ann gets a home address, then a new title in khard's editor, which
    // writes the whole card again in its own way; it goes back to the server.
    const QString file = cardFileOf("e99571e8-647f-563a-a281-d85f281bd1dc");
    ASSERT_FALSE(file.isEmpty());
    QByteArray card = testing::readFile(file);
    card.replace("END:VCARD", "ADR;TYPE=home:;;1 Elm St;Springfield;;;\r\nEND:VCARD");
    testing::writeFile(file, card);
    run(QStringLiteral("khard"),
        {QStringLiteral("-c"), path("khard.conf"), QStringLiteral("edit"), QStringLiteral("Ann")});
    ASSERT_TRUE(testing::readFile(file).contains("TITLE:Manager"));
    vdirsyncer(QStringLiteral("sync"));

    const PeerChanges since = std::get<PeerChanges>(peer.fetch(first.cookie));
    ASSERT_EQ(since.changed.size(), 1u);
    const PeerEntry& ann = since.changed[0];
    EXPECT_EQ(ann.id, 7u);
    Texts manager = kAnn;
    manager[5] = "Manager";
    EXPECT_EQ(ann.texts, manager);

    // The book changes Ann's phone: the address stays on the server and reaches the desktop.
    Texts phoned = manager;
    phoned[6] = "555-0000";
    const PeerWrite update = peer.update(ann.key, ann.stamp, phoned);
    ASSERT_EQ(update.outcome, PeerWrite::Outcome::Done) << update.failure.message.toStdString();
    vdirsyncer(QStringLiteral("sync"));
    EXPECT_EQ(khard(QStringLiteral("postaddress")),
              (QList<QByteArray>{"{'box': '', 'extended': '', 'street': '1 Elm St', 'code': '', "
                                 "'city': 'Springfield', 'region': '', 'country': ''}\tAnn "
                                 "Lee\thome"}));
    EXPECT_EQ(khard(QStringLiteral("phone")),
              (QList<QByteArray>{"555-9\tAnn Lee\twork, fax", "555-0000\tAnn Lee\twork, voice"}));
    EXPECT_EQ(readCard(testing::readFile(file), 1).texts, phoned);
}

INSTANTIATE_TEST_SUITE_P(Servers, WithVdirsyncerAndKhard,
                         ::testing::Values(ServerKind{"Radicale", true},
                                           ServerKind{"Xandikos", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillary
