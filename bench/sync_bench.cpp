// A sync of a full book of 16,380 records in which 10 changed since the last sync (5 in the
// book, 5 on the server), against a real slapd on loopback, as quillary-tool runs one: a new
// peer, the state read from its file, the plan, the server's writes, the pull and both saves.
// Beside it the server's own part of the same work through the same peer: connecting, fetching
// what changed since the cookie and writing 5 entries. Goal: the sync within 200 ms.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "book_generator.h"
#include "core/options.h"
#include "directory/directory_settings.h"
#include "directory/ldap_peer.h"
#include "directory/sync_engine.h"
#include "directory/sync_peers.h"
#include "directory/sync_state.h"
#include "document/book_document.h"
#include "ratio_reporter.h"
#include "support/slapd_server.h"

namespace quillary {
namespace {

using testing::SlapdServer;

constexpr uint32_t kSeed = 20261231;
constexpr int kChangesEachSide = 5;

struct Fixture {
    SlapdServer server;
    QTemporaryDir folder;
    BookDocument document;
    DirectorySettings settings;
    std::vector<RecordId> ids;
    int round = 0;
    bool ready = false;

    Fixture() {
        if (!server.error().isEmpty() || !folder.isValid()) return;
        const auto made = server.tool(QStringLiteral("/usr/bin/ldapadd"), {},
                                      QByteArray("dn: ou=bench,") + SlapdServer::kBase +
                                          "\nobjectClass: organizationalUnit\nou: bench\n");
        if (made.exitCode != 0) return;
        settings.url = server.url();
        settings.baseDn = QStringLiteral("ou=bench,") + QLatin1String(SlapdServer::kBase);
        settings.bindDn = QLatin1String(SlapdServer::kRootDn);
        document.open(folder.path());
        BookGenerator generator(kSeed);
        edits::Insert insert;
        for (int i = 0; i < Book::kCapacity; ++i) {
            std::vector<std::string> t = generator.nextTexts();
            t.resize(kFieldCount);
            // A directory's mail attribute holds ASCII only.
            std::erase_if(t[8], [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
            insert.records.push_back({0, 0, std::move(t)});
        }
        document.apply(std::move(insert));
        for (const PersonRecord* r : document.book().allRecordsInKeyOrder()) {
            ids.push_back(r->id());
        }
        // The first sync publishes the book.
        ready = !document.save() && sync().addedRemote == Book::kCapacity;
    }

    SyncReport sync() {
        SyncState state;
        state.open(document.filePath(), settings.scope());
        PeerMade made =
            makeSyncPeer(settings, QLatin1String(SlapdServer::kRootPassword), Options::kMMDDYY);
        SyncEngine engine(document, *made.peer, state);
        SyncReport report;
        if (auto failed = engine.prepare()) {
            report.failure = failed;
            return report;
        }
        return engine.run();
    }

    SyncStateContent state() {
        SyncState state;
        state.open(document.filePath(), settings.scope());
        return state.content();
    }

    // The next records to change: 5 in the book and 5 others on the server, by another program.
    void changeBothSides() {
        const SyncStateContent synced = state();
        std::string ldif;
        for (int k = 0; k < 2 * kChangesEachSide; ++k) {
            const RecordId id =
                ids[static_cast<size_t>((round * 2 * kChangesEachSide + k) * 131) % ids.size()];
            const std::string position = "Round " + std::to_string(round);
            if (k < kChangesEachSide) {
                std::vector<std::string> texts = document.find(id)->texts();
                texts.resize(kFieldCount);
                texts[5] = position;
                document.apply(edits::Replace{{{id, 0, texts}}});
            } else {
                ldif += "dn: " + synced.records.at(id).key +
                        "\nchangetype: modify\nreplace: title\ntitle: " + position + "\n\n";
            }
        }
        ++round;
        server.tool(QStringLiteral("/usr/bin/ldapmodify"), {}, QByteArray::fromStdString(ldif));
    }
};

Fixture* g_fixture = nullptr;

bool ready(benchmark::State& state) {
    if (g_fixture && g_fixture->ready) return true;
    state.SkipWithError("slapd did not start, or the book was not published");
    return false;
}

void SyncTenChanges(benchmark::State& state) {
    if (!ready(state)) return;
    Fixture& f = *g_fixture;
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

// The server's part: what changed since the cookie, and 5 entries written.
void SyncTenChanges_Baseline(benchmark::State& state) {
    if (!ready(state)) return;
    Fixture& f = *g_fixture;
    for (auto _ : state) {
        state.PauseTiming();
        f.changeBothSides();
        const std::string cookie = f.state().cookie;
        LdapSettings settings;
        settings.url = f.settings.url;
        settings.baseDn = f.settings.baseDn.toStdString();
        settings.bindDn = SlapdServer::kRootDn;
        settings.password = SlapdServer::kRootPassword;
        state.ResumeTiming();
        LdapPeer peer(std::move(settings));
        const bool connected = !peer.connect();
        const auto fetched = peer.fetch(cookie);
        const auto* changes = std::get_if<PeerChanges>(&fetched);
        bool written = connected && changes && !changes->changed.empty();
        for (const PeerEntry& e : changes ? changes->changed : std::vector<PeerEntry>{}) {
            std::vector<std::string> texts = e.texts;
            texts[5] += " again";
            written =
                written && peer.update(e.key, e.stamp, texts).outcome == PeerWrite::Outcome::Done;
        }
        if (!written) {
            state.SkipWithError("the server's part did not go through");
            break;
        }
    }
}
BENCHMARK(SyncTenChanges_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

constexpr Goal kGoals[] = {{"SyncTenChanges", 0, nullptr, Clock::Real, 200}};

}  // namespace
}  // namespace quillary

int main(int argc, char** argv) {
    quillary::Fixture fixture;
    quillary::g_fixture = &fixture;
    return quillary::runBenchmarksWithGoals(
        argc, argv, {std::begin(quillary::kGoals), std::end(quillary::kGoals)});
}
