// The LDAP peer against a real slapd on loopback, each beside OpenLDAP's own tools doing the same
// work against the same server in the same run: publishing a full book of 16,380 generated
// records beside ldapadd of the same entries from an LDIF file, and fetching them all beside
// ldapsearch of the same entries and attributes into /dev/null, and fetching 10 changes by the
// sync cookie. Each iteration of the publish goes into a fresh ou of its own, so every add makes
// a new entry.
#include <benchmark/benchmark.h>

#include <QFile>
#include <memory>
#include <string>
#include <vector>

#include "book_generator.h"
#include "directory/ldap_peer.h"
#include "exchange/exchange_text.h"
#include "exchange/record_uid.h"
#include "ratio_reporter.h"
#include "run_process.h"
#include "support/slapd_server.h"

namespace quillary {
namespace {

using testing::SlapdServer;

constexpr uint32_t kSeed = 20261231;
constexpr int kRecords = Book::kCapacity;

using bench::runProcess;

struct Fixture {
    SlapdServer server;
    std::vector<std::vector<std::string>> books;
    std::string passwordFile;
    int published = 0;  // ous made so far
    std::string fetchBase;

    Fixture() {
        BookGenerator generator(kSeed);
        books.reserve(kRecords);
        for (int i = 0; i < kRecords; ++i) {
            std::vector<std::string> t = generator.nextTexts();
            t.resize(kFieldCount);
            // A directory's mail attribute holds ASCII only.
            std::erase_if(t[8], [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
            books.push_back(std::move(t));
        }
        passwordFile = QFile::encodeName(server.folder()).toStdString() + "/root.password";
    }
    bool ok() const { return server.error().isEmpty(); }

    // A fresh ou to publish into.
    std::string newBase(const char* prefix) {
        const std::string ou = std::string(prefix) + std::to_string(++published);
        const std::string base = "ou=" + ou + "," + SlapdServer::kBase;
        const auto run =
            server.tool(QStringLiteral("/usr/bin/ldapadd"), {},
                        QByteArray::fromStdString(
                            "dn: " + base + "\nobjectClass: organizationalUnit\nou: " + ou + "\n"));
        return run.exitCode == 0 ? base : std::string();
    }

    LdapSettings settings(const std::string& base) const {
        LdapSettings s;
        s.url = server.url();
        s.baseDn = base;
        s.bindDn = SlapdServer::kRootDn;
        s.password = SlapdServer::kRootPassword;
        return s;
    }

    std::vector<std::string> toolArguments(const char* program) const {
        return {program, "-x",        "-H", server.url().toStdString(), "-D", SlapdServer::kRootDn,
                "-y",    passwordFile};
    }
};

Fixture* g_fixture = nullptr;

void appendValue(std::string& ldif, const char* attribute, const std::string& utf8) {
    if (utf8.empty()) return;
    ldif.append(attribute).append(":: ");
    ldif.append(QByteArray::fromStdString(utf8).toBase64().toStdString()).push_back('\n');
}

// The entries the peer makes of the book, as LDIF.
std::string ldifOf(const std::vector<std::vector<std::string>>& book, const std::string& base) {
    static const char* const kAttributes[] = {"givenName",
                                              "sn",
                                              "quillaryEntryDate",
                                              "ou",
                                              "departmentNumber",
                                              "title",
                                              "telephoneNumber",
                                              "facsimileTelephoneNumber",
                                              "mail",
                                              "description"};
    std::string ldif;
    UidMaker uids;
    RecordId id = 0;
    for (const std::vector<std::string>& t : book) {
        const std::string uid(uids.uidOf(++id));
        ldif += "dn: uid=" + uid + "," + base +
                "\nobjectClass: top\nobjectClass: person\nobjectClass: organizationalPerson\n"
                "objectClass: inetOrgPerson\nobjectClass: quillaryPerson\nuid: " +
                uid + "\n";
        const std::string first = utf8Of(t[0]).toStdString();
        const std::string last = utf8Of(t[1]).toStdString();
        std::string cn = first;
        if (!first.empty() && !last.empty()) cn += ' ';
        cn += last;
        if (cn.empty()) cn = uid;
        appendValue(ldif, "givenName", first);
        appendValue(ldif, "sn", last.empty() ? (first.empty() ? uid : first) : last);
        appendValue(ldif, "cn", cn);
        for (size_t f = 2; f < t.size(); ++f) {
            appendValue(ldif, kAttributes[f], utf8Of(t[f]).toStdString());
        }
        ldif += '\n';
    }
    return ldif;
}

bool ready(benchmark::State& state) {
    if (g_fixture && g_fixture->ok()) return true;
    state.SkipWithError("slapd did not start");
    return false;
}

void LdapPublish(benchmark::State& state) {
    if (!ready(state)) return;
    Fixture& f = *g_fixture;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string base = f.newBase("peer");
        state.ResumeTiming();
        LdapPeer peer(f.settings(base));
        if (peer.connect()) {
            state.SkipWithError("no connection");
            break;
        }
        RecordId id = 0;
        bool all = true;
        for (const std::vector<std::string>& texts : f.books) {
            all = peer.create(++id, texts).outcome == PeerWrite::Outcome::Done;
            if (!all) break;
        }
        if (!all) {
            state.SkipWithError("an entry was not published");
            break;
        }
        f.fetchBase = base;
    }
}
BENCHMARK(LdapPublish)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void LdapaddPublish(benchmark::State& state) {
    if (!ready(state)) return;
    Fixture& f = *g_fixture;
    const std::string file = QFile::encodeName(f.server.folder()).toStdString() + "/book.ldif";
    for (auto _ : state) {
        state.PauseTiming();
        const std::string base = f.newBase("ldapadd");
        QFile out(QString::fromStdString(file));
        const std::string ldif = ldifOf(f.books, base);
        const bool written = out.open(QIODevice::WriteOnly) &&
                             out.write(ldif.data(), static_cast<qint64>(ldif.size())) ==
                                 static_cast<qint64>(ldif.size());
        out.close();
        state.ResumeTiming();
        std::vector<std::string> arguments = f.toolArguments("ldapadd");
        arguments.insert(arguments.end(), {"-f", file});
        if (!written || !runProcess(arguments)) {
            state.SkipWithError("ldapadd failed");
            break;
        }
    }
}
BENCHMARK(LdapaddPublish)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void LdapFetch(benchmark::State& state) {
    if (!ready(state) || g_fixture->fetchBase.empty()) return;
    for (auto _ : state) {
        LdapPeer peer(g_fixture->settings(g_fixture->fetchBase));
        if (peer.connect()) {
            state.SkipWithError("no connection");
            break;
        }
        const auto fetched = peer.fetch({});
        const auto* changes = std::get_if<PeerChanges>(&fetched);
        if (!changes || changes->changed.size() != size_t(kRecords)) {
            state.SkipWithError("the book did not come back whole");
            break;
        }
    }
}
BENCHMARK(LdapFetch)->Unit(benchmark::kMillisecond)->UseRealTime();

void LdapsearchFetch(benchmark::State& state) {
    if (!ready(state) || g_fixture->fetchBase.empty()) return;
    std::vector<std::string> arguments = g_fixture->toolArguments("ldapsearch");
    arguments.insert(arguments.end(),
                     {"-LLL", "-b", g_fixture->fetchBase, "(objectClass=inetOrgPerson)",
                      "givenName", "sn", "quillaryEntryDate", "ou", "departmentNumber", "title",
                      "telephoneNumber", "facsimileTelephoneNumber", "mail", "description", "cn",
                      "objectClass", "entryCSN", "modifyTimestamp", "createTimestamp"});
    for (auto _ : state) {
        if (!runProcess(arguments)) {
            state.SkipWithError("ldapsearch failed");
            break;
        }
    }
}
BENCHMARK(LdapsearchFetch)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a sync of the full book with 10 changes asks of the server: the 10 changed entries since
// the cookie of the last fetch, shown beside the whole fetch by ldapsearch.
void LdapFetchTenChanges(benchmark::State& state) {
    if (!ready(state) || g_fixture->fetchBase.empty()) return;
    LdapPeer peer(g_fixture->settings(g_fixture->fetchBase));
    if (peer.connect()) {
        state.SkipWithError("no connection");
        return;
    }
    const auto first = peer.fetch({});
    const auto* all = std::get_if<PeerChanges>(&first);
    if (!all) {
        state.SkipWithError("the book did not come back");
        return;
    }
    std::string cookie = all->cookie;
    std::vector<PeerEntry> changing(all->changed.begin(), all->changed.begin() + 10);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bool written = true;
        ++round;
        for (PeerEntry& e : changing) {
            e.texts[5] = "Position " + std::to_string(round);
            const PeerWrite w = peer.update(e.key, e.stamp, e.texts);
            written = written && w.outcome == PeerWrite::Outcome::Done;
            e.stamp = w.stamp;
        }
        state.ResumeTiming();
        const auto fetched = peer.fetch(cookie);
        const auto* changes = std::get_if<PeerChanges>(&fetched);
        if (!written || !changes || changes->changed.size() != changing.size()) {
            state.SkipWithError("the 10 changes did not come back alone");
            break;
        }
        cookie = changes->cookie;
    }
}
BENCHMARK(LdapFetchTenChanges)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr Goal kGoals[] = {{"LdapPublish", 2.0, "LdapaddPublish"},
                           {"LdapFetch", 2.0, "LdapsearchFetch"},
                           {"LdapFetchTenChanges", 0, "LdapsearchFetch", Clock::Real, 200}};

}  // namespace
}  // namespace quillary

int main(int argc, char** argv) {
    quillary::Fixture fixture;
    quillary::g_fixture = &fixture;
    return quillary::runBenchmarksWithGoals(
        argc, argv, {std::begin(quillary::kGoals), std::end(quillary::kGoals)});
}
