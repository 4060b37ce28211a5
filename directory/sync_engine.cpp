#include "sync_engine.h"

#include <QFileInfo>
#include <QLocale>
#include <unordered_map>
#include <unordered_set>

#include "document/book_document.h"
#include "sync_plan.h"
#include "sync_state.h"

namespace quillary {
namespace {

using Action = PlannedChange::Action;

QString counted(qint64 n) { return QLocale(QLocale::English).toString(n); }

PeerFailure failureOn(const SyncPeer& peer, const QString& reason) {
    return {peer.serverName() + QStringLiteral(": ") + reason};
}

// A write to the server, and what the book takes with it once the write is done.
struct Write {
    enum class Kind { Create, Update, Remove } kind = Kind::Create;
    RecordId id = 0;
    std::string key;
    std::string stamp;
    SyncTexts texts;
    std::optional<size_t> pull;  // the pull that goes with it, only when the write is done
    bool keptBoth = false;       // a conflict whose server version the book takes as well
};

// What the book takes from the server: texts into the record `id` (0: a new record), or the
// record out. `mapped`: the record is then the entry's, as `key` and `stamp` say.
struct Take {
    RecordId id = 0;
    std::optional<SyncTexts> texts;
    bool mapped = true;
    std::string key;
    std::string stamp;
    bool wanted = true;  // false when the write it goes with did not go through
};

}  // namespace

struct SyncEngine::Plan {
    SyncPlan plan;
    std::string cookie;
    std::vector<size_t> conflictChanges;  // per conflict, its place in plan.changes
    std::vector<Notice> notices;
    bool ran = false;
};

SyncEngine::SyncEngine(BookDocument& document, SyncPeer& peer, SyncState& state)
    : m_document(document), m_peer(peer), m_state(state) {}

SyncEngine::~SyncEngine() = default;

std::vector<SyncConflict>& SyncEngine::conflicts() { return m_conflicts; }

void SyncEngine::settleConflicts(ConflictPolicy policy) {
    m_policy = policy;
    for (SyncConflict& c : m_conflicts) {
        c.resolution = policy;
        c.merged.reset();
    }
}

std::optional<PeerFailure> SyncEngine::prepare() {
    m_plan.reset();
    m_conflicts.clear();
    if (std::optional<PeerFailure> failed = m_peer.connect()) return failed;
    // Only a record the state does not know is looked for by the id an entry's name carries.
    std::vector<RecordId> ids;
    for (const PersonRecord* r : m_document.book().allRecordsInKeyOrder()) {
        if (!m_state.content().records.count(r->id())) ids.push_back(r->id());
    }
    m_peer.setRecordIds(ids);
    std::variant<PeerChanges, PeerFailure> fetched = m_peer.fetch(m_state.content().cookie);
    if (auto* failed = std::get_if<PeerFailure>(&fetched)) return *failed;
    PeerChanges& changes = std::get<PeerChanges>(fetched);

    const qint64 inScope = changes.inScope >= 0 ? changes.inScope
                           : changes.complete   ? static_cast<qint64>(changes.changed.size())
                                                : -1;
    if (inScope > Book::kCapacity) {
        return failureOn(m_peer, QStringLiteral("the server holds %1 entries for this book, more "
                                                "than a book holds (%2), so none were taken.")
                                     .arg(counted(inScope), counted(Book::kCapacity)));
    }
    auto plan = std::make_unique<Plan>();
    plan->plan = planSync(m_document.book(), m_state.content(), changes);
    const qint64 total = static_cast<qint64>(m_document.book().totalCount()) +
                         plan->plan.recordsIn - plan->plan.recordsOut;
    if (total > Book::kCapacity) {
        return failureOn(
            m_peer, QStringLiteral("the book's %1 records and the %2 new entries come to "
                                   "more than a book holds (%3), so none were taken.")
                        .arg(counted(m_document.book().totalCount()), counted(plan->plan.recordsIn),
                             counted(Book::kCapacity)));
    }
    plan->cookie = std::move(changes.cookie);
    plan->notices = std::move(changes.notices);
    for (size_t k = 0; k < plan->plan.changes.size(); ++k) {
        const PlannedChange& c = plan->plan.changes[k];
        if (c.action != Action::Conflict) continue;
        plan->conflictChanges.push_back(k);
        m_conflicts.push_back({c.id, c.key, c.local, c.remote,
                               m_policy.value_or(ConflictPolicy::KeepBoth), std::nullopt});
    }
    m_plan = std::move(plan);
    return std::nullopt;
}

SyncReport SyncEngine::run() {
    SyncReport report;
    if (!m_plan || m_plan->ran) {
        report.failure = failureOn(m_peer, QStringLiteral("there is no sync prepared to run."));
        return report;
    }
    m_plan->ran = true;
    report.notices = m_plan->notices;
    const SyncPlan& plan = m_plan->plan;
    // What the state learns, record by record; the rest of it stays as it is.
    SyncStateChanges next;
    std::string cookie = m_plan->cookie;

    std::vector<Write> writes;
    std::vector<Take> takes;
    const auto writeFor = [](RecordId id, const PlannedChange& c, const SyncTexts& texts) {
        // An entry the server removed is made again.
        if (c.key.empty() || !c.remote)
            return Write{Write::Kind::Create, id, {}, {}, texts, std::nullopt, false};
        return Write{Write::Kind::Update, id, c.key, c.stamp, texts, std::nullopt, false};
    };
    int transliterated = 0;
    std::vector<size_t> conflictOf(plan.changes.size(), SIZE_MAX);
    for (size_t n = 0; n < m_plan->conflictChanges.size(); ++n) {
        conflictOf[m_plan->conflictChanges[n]] = n;
    }
    for (size_t k = 0; k < plan.changes.size(); ++k) {
        const PlannedChange& c = plan.changes[k];
        switch (c.action) {
            case Action::Agree:
                next[c.id] = SyncedRecord{c.key, c.stamp, *c.local};
                break;
            case Action::Forget:
                next[c.id] = std::nullopt;
                break;
            case Action::Create:
            case Action::Update:
                writes.push_back(writeFor(c.id, c, *c.local));
                break;
            case Action::Remove:
                writes.push_back(
                    {Write::Kind::Remove, c.id, c.key, c.stamp, {}, std::nullopt, false});
                break;
            case Action::Take:
                takes.push_back({c.id, c.remote, true, c.key, c.stamp, true});
                if (c.transliterated) ++transliterated;
                break;
            case Action::Conflict: {
                const SyncConflict& settled = m_conflicts[conflictOf[k]];
                if (settled.merged) {
                    const SyncTexts merged = syncTexts(*settled.merged);
                    Write w = writeFor(c.id, c, merged);
                    w.pull = takes.size();
                    takes.push_back({c.id, merged, false, {}, {}, true});
                    writes.push_back(std::move(w));
                } else if (settled.resolution == ConflictPolicy::Remote ||
                           (settled.resolution == ConflictPolicy::KeepBoth && !c.local)) {
                    takes.push_back({c.id, c.remote, true, c.key, c.stamp, true});
                    if (c.transliterated) ++transliterated;
                } else if (c.local) {
                    Write w = writeFor(c.id, c, *c.local);
                    // Kept as both: the server's version comes in as another record, which the
                    // next sync publishes.
                    if (settled.resolution == ConflictPolicy::KeepBoth && c.remote) {
                        w.pull = takes.size();
                        w.keptBoth = true;
                        takes.push_back({0, c.remote, false, {}, {}, true});
                        if (c.transliterated) ++transliterated;
                    }
                    writes.push_back(std::move(w));
                } else if (c.remote) {
                    writes.push_back(
                        {Write::Kind::Remove, c.id, c.key, c.stamp, {}, std::nullopt, false});
                } else {
                    next[c.id] = std::nullopt;
                }
                break;
            }
        }
    }

    // The server first: a failure here leaves the book and the state as they were, and what
    // went through is settled by the next sync's equal texts.
    int keptOnConflict = 0;
    for (Write& w : writes) {
        PeerWrite done;
        for (int attempt = 0; attempt < 2; ++attempt) {
            done = w.kind == Write::Kind::Create   ? m_peer.create(w.id, w.texts)
                   : w.kind == Write::Kind::Update ? m_peer.update(w.key, w.stamp, w.texts)
                                                   : m_peer.remove(w.key, w.stamp);
            // The entry changed since it was read. Only where the book's side is to win and
            // the entry is one already seen does the write go again, over what is now there.
            if (done.outcome != PeerWrite::Outcome::Conflict || attempt > 0 ||
                m_policy != ConflictPolicy::Local || w.kind == Write::Kind::Create ||
                !done.current || done.current->texts.empty()) {
                break;
            }
            w.stamp = done.current->stamp;
        }
        if (done.outcome == PeerWrite::Outcome::Failed) {
            report.failure = done.failure;
            return report;
        }
        if (done.outcome == PeerWrite::Outcome::Done) {
            if (w.kind == Write::Kind::Remove) {
                next[w.id] = std::nullopt;
                ++report.removedRemote;
            } else {
                next[w.id] = SyncedRecord{done.key.empty() ? w.key : done.key, done.stamp, w.texts};
                ++(w.kind == Write::Kind::Create ? report.addedRemote : report.updatedRemote);
            }
            if (w.keptBoth) ++report.conflictsKeptBoth;
            continue;
        }
        // A conflict met in writing: never written over.
        if (w.pull) takes[*w.pull].wanted = false;
        const std::optional<PeerEntry>& now = done.current;
        const bool gone = now && now->texts.empty();
        if (w.kind == Write::Kind::Remove && gone) {
            next[w.id] = std::nullopt;  // gone already: nothing to keep
        } else if (now && !gone && w.kind != Write::Kind::Remove &&
                   syncTexts(now->texts) == w.texts) {
            next[w.id] = SyncedRecord{now->key.empty() ? w.key : now->key, now->stamp, w.texts};
        } else if (m_policy == ConflictPolicy::Remote && now && w.kind != Write::Kind::Create) {
            takes.push_back({w.id,
                             gone ? std::nullopt : std::optional<SyncTexts>(syncTexts(now->texts)),
                             true, now->key.empty() ? w.key : now->key, now->stamp, true});
        } else {
            ++keptOnConflict;
        }
    }
    report.conflictsKeptBoth += keptOnConflict;
    if (keptOnConflict > 0) {
        report.notices.push_back(
            {QStringLiteral("%1 of the entries changed on %2 while the book was written to it; "
                            "the book's records and the server's entries are both kept as they "
                            "are, for the next sync.")
                 .arg(keptOnConflict)
                 .arg(m_peer.serverName()),
             QStringLiteral("WARNING"), MessageIcon::Exclamation});
    }

    cookie = m_peer.cookieAfterWrites(cookie);

    // Then the book, as one step of its history.
    edits::Pull pull;
    std::vector<const Take*> pulled;
    std::unordered_set<RecordId> wasInBook;
    for (const PersonRecord* r : m_document.book().allRecordsInKeyOrder()) {
        wasInBook.insert(r->id());
    }
    for (Take& t : takes) {
        if (!t.wanted) continue;
        RecordEntry entry{t.id, 0, t.texts};
        if (t.id == 0) {
            if (!t.texts) continue;
            entry = m_document.newRecordEntry();
            entry.texts = t.texts;
            t.id = entry.id;
        }
        pull.records.push_back(std::move(entry));
        pulled.push_back(&t);
    }
    bool bookChanged = false;
    if (!pull.records.empty()) {
        const BookDocument::HistoryOutcome outcome = m_document.applyToAll(std::move(pull));
        if (outcome.touched.empty() && !outcome.notices.empty()) {
            report.failure = failureOn(m_peer, outcome.notices.front().text);
            return report;
        }
        const std::unordered_set<RecordId> touched(outcome.touched.begin(), outcome.touched.end());
        bookChanged = !touched.empty();
        for (const Take* t : pulled) {
            if (!touched.count(t->id)) continue;
            if (!t->texts) {
                ++report.removedLocal;
            } else {
                ++(wasInBook.count(t->id) ? report.updatedLocal : report.addedLocal);
            }
            if (!t->mapped) continue;
            if (t->texts) {
                next[t->id] = SyncedRecord{t->key, t->stamp, *t->texts};
            } else {
                next[t->id] = std::nullopt;
            }
        }
        for (const Take* t : pulled) {
            // A removal that found its record gone already is done too.
            if (t->mapped && !t->texts) next[t->id] = std::nullopt;
        }
    }
    if (transliterated > 0) {
        report.notices.push_back(
            {QStringLiteral("%1 of the records from %2 held characters the book cannot hold; "
                            "they were given their nearest letters.")
                 .arg(transliterated)
                 .arg(m_peer.serverName()),
             QStringLiteral("INFORMATION"), MessageIcon::Information});
    }
    if (bookChanged) {
        const std::optional<Notice> saved = m_document.save();
        if (m_document.book().state() != BookState::Idle) {
            m_document.undo();
            report.failure =
                failureOn(m_peer, QStringLiteral("the book could not be saved, so the sync was "
                                                 "not finished.") +
                                      (saved ? QStringLiteral(" ") + saved->text : QString()));
            return report;
        }
        if (saved) report.notices.push_back(*saved);
    }
    if ((!next.empty() || cookie != m_state.content().cookie) &&
        !m_state.update(std::move(cookie), next)) {
        report.failure = failureOn(
            m_peer, QStringLiteral("the sync state could not be written to %1; the next sync "
                                   "settles what this one did.")
                        .arg(QFileInfo(m_state.path()).fileName()));
    }
    return report;
}

}  // namespace quillary
