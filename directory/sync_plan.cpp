#include "sync_plan.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace quillary {
namespace {

using Action = PlannedChange::Action;

// The texts as one string that tells every text apart, to find equal texts by.
std::string joined(const SyncTexts& texts) {
    std::string out;
    for (const std::string& t : texts) {
        out += std::to_string(t.size());
        out += ':';
        out += t;
    }
    return out;
}

// Whether the record's first ten texts are these, without copying them.
bool sameTexts(const PersonRecord& record, const SyncTexts& texts) {
    for (int f = 0; f < kFieldCount; ++f) {
        const size_t k = static_cast<size_t>(f);
        const std::string_view t =
            k < texts.size() ? std::string_view(texts[k]) : std::string_view();
        if (record.text(f) != t) return false;
    }
    return true;
}

}  // namespace

SyncTexts syncTexts(const PersonRecord& record) {
    SyncTexts texts(kFieldCount);
    for (int f = 0; f < kFieldCount; ++f) texts[static_cast<size_t>(f)] = record.text(f);
    return texts;
}

SyncTexts syncTexts(const SyncTexts& texts) {
    SyncTexts out(kFieldCount);
    for (size_t f = 0; f < out.size() && f < texts.size(); ++f) out[f] = texts[f];
    return out;
}

SyncPlan planSync(const Book& book, const SyncStateContent& state, const PeerChanges& changes) {
    SyncPlan plan;
    const std::vector<const PersonRecord*> records = book.allRecordsInKeyOrder();
    std::unordered_map<RecordId, const PersonRecord*> inBook;
    inBook.reserve(records.size());
    for (const PersonRecord* r : records) inBook.emplace(r->id(), r);
    // The server's side by key; of a key given twice the last counts.
    std::unordered_map<std::string_view, const PeerEntry*> changed;
    changed.reserve(changes.changed.size());
    for (const PeerEntry& e : changes.changed) changed[e.key] = &e;
    const std::unordered_set<std::string_view> removed(changes.removed.begin(),
                                                       changes.removed.end());
    std::unordered_set<const PeerEntry*> known;

    const auto add = [&plan](PlannedChange c) {
        if (c.action == Action::Take && !c.remote) ++plan.recordsOut;
        if (c.action == Action::Take && c.id == 0) ++plan.recordsIn;
        if (c.action == Action::Conflict && c.local && c.remote) ++plan.recordsIn;
        plan.changes.push_back(std::move(c));
    };

    for (const auto& [id, synced] : state.records) {
        const auto b = inBook.find(id);
        const PersonRecord* record = b != inBook.end() ? b->second : nullptr;
        const PeerEntry* entry = nullptr;
        if (const auto c = changed.find(synced.key); c != changed.end()) {
            entry = c->second;
            known.insert(entry);
        }
        // An unchanged stamp is an unchanged entry, whatever the way back gave its texts.
        const bool remoteGone = !entry && (changes.complete || removed.count(synced.key) > 0);
        const bool remoteNew = entry && entry->stamp != synced.stamp;
        const bool localChanged = !record || !sameTexts(*record, synced.texts);
        // Most records are the same on all three sides: nothing of theirs is copied.
        if (!localChanged && !remoteGone && !remoteNew) continue;
        std::optional<SyncTexts> local;
        if (record) local = syncTexts(*record);
        std::optional<SyncTexts> remote;
        if (remoteNew) {
            remote = syncTexts(entry->texts);
        } else if (!remoteGone) {
            remote = synced.texts;
        }
        const bool remoteChanged = remote != synced.texts;
        const std::string& stamp = entry ? entry->stamp : synced.stamp;
        PlannedChange change{Action::Agree,
                             id,
                             synced.key,
                             stamp,
                             local,
                             remote,
                             entry ? entry->transliterated : false};
        if (!localChanged && !remoteChanged) {
            if (stamp == synced.stamp) continue;  // the same on all three sides
        } else if (local == remote) {
            if (!local) change.action = Action::Forget;
        } else if (!remoteChanged) {
            change.action = local ? Action::Update : Action::Remove;
        } else if (!localChanged) {
            change.action = Action::Take;
        } else {
            change.action = Action::Conflict;
        }
        add(std::move(change));
    }

    // What the state does not know on either side.
    std::vector<const PersonRecord*> unknownRecords;
    std::unordered_map<RecordId, const PersonRecord*> unknownById;
    for (const PersonRecord* r : records) {
        if (state.records.count(r->id())) continue;
        unknownRecords.push_back(r);
        unknownById.emplace(r->id(), r);
    }
    std::unordered_set<RecordId> matched;
    std::unordered_map<std::string, std::vector<RecordId>> byTexts;
    bool indexed = false;
    for (const PeerEntry& e : changes.changed) {
        const auto last = changed.find(e.key);
        if (last->second != &e || known.count(&e)) continue;
        const SyncTexts remote = syncTexts(e.texts);
        PlannedChange change{Action::Agree, 0,      e.key,           e.stamp,
                             std::nullopt,  remote, e.transliterated};
        const auto named =
            e.id != 0 && !matched.count(e.id) ? unknownById.find(e.id) : unknownById.end();
        if (named != unknownById.end() && syncTexts(*named->second) == remote) {
            change.id = e.id;
        } else {
            if (!indexed) {
                for (const PersonRecord* r : unknownRecords) {
                    byTexts[joined(syncTexts(*r))].push_back(r->id());
                }
                indexed = true;
            }
            if (const auto same = byTexts.find(joined(remote)); same != byTexts.end()) {
                for (RecordId id : same->second) {
                    if (!matched.count(id)) {
                        change.id = id;
                        break;
                    }
                }
            }
        }
        if (change.id != 0) {
            change.local = remote;
        } else if (named != unknownById.end()) {
            change.id = e.id;
            change.local = syncTexts(*named->second);
            change.action = Action::Conflict;
        } else {
            change.action = Action::Take;
        }
        if (change.id != 0) matched.insert(change.id);
        add(std::move(change));
    }
    for (const PersonRecord* r : unknownRecords) {
        if (matched.count(r->id())) continue;
        add({Action::Create, r->id(), {}, {}, syncTexts(*r), std::nullopt, false});
    }
    return plan;
}

}  // namespace quillary
