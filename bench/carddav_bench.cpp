// The CardDAV peer against a real Radicale on loopback (the tests' fixture), each beside the
// least same work in the same run: the first sync of a full book of generated records into an
// empty address book, beside vdirsyncer uploading the same cards from a folder into another;
// and a sync of that book in which 10 records changed (5 in the book, 5 on the server), beside
// the server's own part of it through the same peer. QUILLARY_CARDDAV_BENCH_CARDS sets how many
// records the book holds (16,380 unless it says otherwise): Radicale's time per new card grows
// with the address book, for every client alike, so a full book takes it a long while.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "book_generator.h"
#include "core/options.h"
#include "directory/carddav_card.h"
#include "directory/carddav_peer.h"
#include "directory/directory_settings.h"
#include "directory/sync_engine.h"
#include "directory/sync_peers.h"
#include "directory/sync_state.h"
#include "document/book_document.h"
#include "exchange/record_uid.h"
#include "ratio_reporter.h"
#include "support/radicale_server.h"

namespace quillary {
namespace {

using testing::RadicaleServer;

constexpr uint32_t kSeed = 20261231;
constexpr int kChangesEachSide = 5;

int cardCount() {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("QUILLARY_CARDDAV_BENCH_CARDS", &ok);
    return ok && n > 0 && n <= Book::kCapacity ? n : Book::kCapacity;
}

struct Fixture {
    RadicaleServer server;
    int cards = cardCount();
    std::vector<std::vector<std::string>> texts;
    int books = 0;  // address books made so far
    // The book of the last first sync, for the syncs after it.
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<BookDocument> document;
    DirectorySettings settings;
    std::vector<RecordId> ids;
    int round = 0;
    bool started = false;

    Fixture() {
        server.addUser(QStringLiteral("alice"), QStringLiteral("secret"));
        server.setLogin("alice:secret");
        started = server.start();
        BookGenerator generator(kSeed);
        for (int i = 0; i < cards; ++i) {
            std::vector<std::string> t = generator.nextTexts();
            t.resize(kFieldCount);
            texts.push_back(std::move(t));
        }
    }
    QString newAddressBook(const char* prefix) {
        return server.addAddressBook(QStringLiteral("alice"),
                                     QString::fromLatin1(prefix) + QString::number(++books));
    }

    // A new book of the generated records, to sync with a new, empty address book.
    void newBook() {
        document.reset();
        folder = std::make_unique<QTemporaryDir>();
        document = std::make_unique<BookDocument>();
        document->open(folder->path());
        edits::Insert insert;
        for (const std::vector<std::string>& t : texts) insert.records.push_back({0, 0, t});
        document->apply(std::move(insert));
        document->save();
        ids.clear();
        for (const PersonRecord* r : document->book().allRecordsInKeyOrder()) {
            ids.push_back(r->id());
        }
        settings = DirectorySettings();
        settings.url = server.url() + newAddressBook("book");
        settings.user = QStringLiteral("alice");
    }

    // One sync as quillary-tool runs it: a new peer, the state read from its file, the plan, the
    // server's writes, the pull and both saves.
    SyncReport sync() {
        SyncState state;
        state.open(document->filePath(), settings.scope());
        PeerMade made = makeSyncPeer(settings, QStringLiteral("secret"), Options::kMMDDYY);
        SyncEngine engine(*document, *made.peer, state);
        SyncReport report;
        if (auto failed = engine.prepare()) {
            report.failure = failed;
            return report;
        }
        return engine.run();
    }

    SyncStateContent state() {
        SyncState state;
        state.open(document->filePath(), settings.scope());
        return state.content();
    }

    // The next records to change: 5 in the book, and 5 others' cards on the server by another
    // client, which gives each a title of its own before the old one.
    void changeBothSides() {
        const SyncStateContent synced = state();
        const std::string position = "Round " + std::to_string(round);
        for (int k = 0; k < 2 * kChangesEachSide; ++k) {
            const RecordId id =
                ids[static_cast<size_t>((round * 2 * kChangesEachSide + k) * 131) % ids.size()];
            if (k < kChangesEachSide) {
                std::vector<std::string> t = document->find(id)->texts();
                t.resize(kFieldCount);
                t[5] = position;
                document->apply(edits::Replace{{{id, 0, t}}});
            } else {
                const QString key = QString::fromStdString(synced.records.at(id).key);
                QByteArray card = server.request("GET", key).body;
                card.replace("VERSION:4.0\r\n", "VERSION:4.0\r\nTITLE:" +
                                                    QByteArray::fromStdString(position) + "\r\n");
                server.request("PUT", key, {{"Content-Type", "text/vcard"}}, card);
            }
        }
        ++round;
    }
};

Fixture* g_fixture = nullptr;

bool ready(benchmark::State& state) {
    if (g_fixture && g_fixture->started) return true;
    state.SkipWithError("Radicale did not start");
    return false;
}

void CardDavFirstUpload(benchmark::State& state) {
    if (!ready(state)) return;
    Fixture& f = *g_fixture;
    for (auto _ : state) {
        state.PauseTiming();
        f.newBook();
        state.ResumeTiming();
        const SyncReport report = f.sync();
        if (report.failure || report.addedRemote != f.cards) {
            state.SkipWithError("the book was not published whole");
            break;
        }
    }
}
BENCHMARK(CardDavFirstUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// vdirsyncer, another CardDAV client, uploads the same cards from a folder into an empty
// address book: its first sync of the pair.
void VdirsyncerUpload(benchmark::State& state) {
    if (!ready(state)) return;
    Fixture& f = *g_fixture;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("cards"));
        UidMaker uids;
        RecordId id = 0;
        for (const std::vector<std::string>& t : f.texts) {
            QFile file(dir.filePath(QStringLiteral("cards/%1.vcf")
                                        .arg(QString::fromLatin1(uids.uidOf(++id).data(), 36))));
            if (file.open(QIODevice::WriteOnly)) file.write(cardOfRecord(id, t));
        }
        QFile config(dir.filePath(QStringLiteral("vdirsyncer.conf")));
        if (config.open(QIODevice::WriteOnly)) {
            config.write(QStringLiteral("[general]\nstatus_path = \"%1/status/\"\n\n"
                                        "[pair book]\na = \"local\"\nb = \"remote\"\n"
                                        "collections = null\n\n"
                                        "[storage local]\ntype = \"filesystem\"\npath = \"%1/"
                                        "cards/\"\nfileext = \".vcf\"\n\n"
                                        "[storage remote]\ntype = \"carddav\"\nurl = \"%2\"\n"
                                        "username = \"alice\"\npassword = \"secret\"\n")
                             .arg(dir.path(), f.server.url() + f.newAddressBook("vdir"))
                             .toUtf8());
            config.close();
        }
        auto vdirsyncer = [&](const char* command) {
            QProcess process;
            process.setStandardOutputFile(QProcess::nullDevice());
            process.setStandardErrorFile(QProcess::nullDevice());
            process.start(QStringLiteral("vdirsyncer"),
                          {QStringLiteral("-c"), config.fileName(), QString::fromLatin1(command)});
            return process.waitForFinished(-1) && process.exitCode() == 0;
        };
        const bool discovered = vdirsyncer("discover");
        state.ResumeTiming();
        if (!discovered || !vdirsyncer("sync")) {
            state.SkipWithError("vdirsyncer failed");
            break;
        }
    }
}
BENCHMARK(VdirsyncerUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void SyncTenChanges(benchmark::State& state) {
    if (!ready(state)) return;
    Fixture& f = *g_fixture;
    if (!f.document) {
        f.newBook();
        if (f.sync().addedRemote != f.cards) {
            state.SkipWithError("the book was not published whole");
            return;
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        f.changeBothSides();
        state.ResumeTiming();
        const SyncReport report = f.sync();
        if (report.failure || report.updatedLocal != kChangesEachSide ||
            report.updatedRemote != kChangesEachSide) {
            state.SkipWithError("the sync did not move the 10 changes");
            break;
        }
    }
}
BENCHMARK(SyncTenChanges)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The server's part: what changed since the token, and 5 cards written, through the same peer.
void SyncTenChanges_Baseline(benchmark::State& state) {
    if (!ready(state) || !g_fixture->document) return;
    Fixture& f = *g_fixture;
    for (auto _ : state) {
        state.PauseTiming();
        f.changeBothSides();
        const std::string cookie = f.state().cookie;
        CardDavSettings settings;
        settings.server.url = QUrl(f.settings.url);
        settings.server.user = QStringLiteral("alice");
        settings.server.password = QStringLiteral("secret");
        state.ResumeTiming();
        CardDavPeer peer(settings);
        const bool connected = !peer.connect();
        const auto fetched = peer.fetch(cookie);
        const auto* changes = std::get_if<PeerChanges>(&fetched);
        bool written = connected && changes && !changes->changed.empty();
        for (const PeerEntry& e : changes ? changes->changed : std::vector<PeerEntry>{}) {
            std::vector<std::string> t = e.texts;
            t[5] += " again";
            written = written && peer.update(e.key, e.stamp, t).outcome == PeerWrite::Outcome::Done;
        }
        if (!written) {
            state.SkipWithError("the server's part did not go through");
            break;
        }
        // The book takes what was written, so that the next round starts from a settled state.
        state.PauseTiming();
        f.sync();
        state.ResumeTiming();
    }
}
BENCHMARK(SyncTenChanges_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

constexpr Goal kGoals[] = {{"CardDavFirstUpload", 0.5, "VdirsyncerUpload"},
                           {"SyncTenChanges", 0, nullptr, Clock::Real, 300}};

}  // namespace
}  // namespace quillary

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    quillary::Fixture fixture;
    quillary::g_fixture = &fixture;
    return quillary::runBenchmarksWithGoals(
        argc, argv, {std::begin(quillary::kGoals), std::end(quillary::kGoals)});
}
