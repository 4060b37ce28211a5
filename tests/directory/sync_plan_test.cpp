#include "directory/sync_plan.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/book.h"

namespace quillary {

void PrintTo(const PlannedChange& c, std::ostream* os) {
    static const char* const kActions[] = {"Agree",  "Forget", "Create",  "Update",
                                           "Remove", "Take",   "Conflict"};
    const auto texts = [](const std::optional<SyncTexts>& t) {
        if (!t) return std::string("none");
        std::string out;
        for (const std::string& s : *t) out += s + "|";
        return out;
    };
    *os << kActions[static_cast<int>(c.action)] << " id " << c.id << " key '" << c.key
        << "' stamp '" << c.stamp << "' local " << texts(c.local) << " remote " << texts(c.remote)
        << (c.transliterated ? " transliterated" : "");
}

namespace {

using Action = PlannedChange::Action;
using Texts = std::vector<std::string>;

Texts ten(std::initializer_list<const char*> given) {
    Texts t(given.begin(), given.end());
    t.resize(10);
    return t;
}

const Texts kAnn =
    ten({"Ann", "One", "93/01/02", "North", "Sales", "Clerk", "555", "", "a@x", "x"});
const Texts kAnnHere = ten({"Ann", "One", "93/01/02", "North", "Sales", "Chief", "555", "", "a@x"});
const Texts kAnnThere = ten({"Ann", "Oneill", "93/01/02", "North", "Sales", "Clerk", "555"});
const Texts kBob = ten({"Bob", "Two"});
const Texts kBobThere = ten({"Bob", "Two", "", "South"});

struct Row {
    const char* what;
    std::vector<std::pair<RecordId, Texts>> book;
    std::vector<RecordId> hidden;
    std::map<RecordId, SyncedRecord> state;
    PeerChanges changes;
    std::vector<PlannedChange> expected;
    int recordsIn = 0, recordsOut = 0;
};

PeerEntry entry(std::string key, std::string stamp, Texts texts, RecordId id = 0) {
    return {std::move(key), std::move(stamp), id, std::move(texts), false};
}

PeerChanges changed(std::vector<PeerEntry> entries, std::vector<std::string> removed = {}) {
    PeerChanges c;
    c.changed = std::move(entries);
    c.removed = std::move(removed);
    return c;
}

PeerChanges complete(std::vector<PeerEntry> entries) {
    PeerChanges c = changed(std::move(entries));
    c.complete = true;
    return c;
}

const std::map<RecordId, SyncedRecord> kAnnSynced = {{1, {"uid=1", "s1", kAnn}}};

std::vector<Row> rows() {
    const std::optional<Texts> none;
    return {
        {"the same on all three sides", {{1, kAnn}}, {}, kAnnSynced, changed({}), {}},
        {"an unchanged stamp is an unchanged entry, whatever its texts came back as",
         {{1, kAnn}},
         {},
         kAnnSynced,
         changed({entry("uid=1", "s1", kAnnThere)}),
         {}},
        {"changed in the book only: the entry takes it",
         {{1, kAnnHere}},
         {},
         kAnnSynced,
         changed({}),
         {{Action::Update, 1, "uid=1", "s1", kAnnHere, kAnn}}},
        {"changed on the server only: the book takes it",
         {{1, kAnn}},
         {},
         kAnnSynced,
         changed({entry("uid=1", "s2", kAnnThere)}),
         {{Action::Take, 1, "uid=1", "s2", kAnn, kAnnThere}}},
        {"changed on both sides to different texts: a conflict",
         {{1, kAnnHere}},
         {},
         kAnnSynced,
         changed({entry("uid=1", "s2", kAnnThere)}),
         {{Action::Conflict, 1, "uid=1", "s2", kAnnHere, kAnnThere}},
         1},
        {"changed on both sides to the same texts: they agree whatever the stamps",
         {{1, kAnnHere}},
         {},
         kAnnSynced,
         changed({entry("uid=1", "s9", kAnnHere)}),
         {{Action::Agree, 1, "uid=1", "s9", kAnnHere, kAnnHere}}},
        {"a new stamp on the same texts is learned",
         {{1, kAnn}},
         {},
         kAnnSynced,
         changed({entry("uid=1", "s2", kAnn)}),
         {{Action::Agree, 1, "uid=1", "s2", kAnn, kAnn}}},
        {"deleted in the book, unchanged on the server: the entry goes",
         {},
         {},
         kAnnSynced,
         changed({}),
         {{Action::Remove, 1, "uid=1", "s1", none, kAnn}}},
        {"deleted in the book, changed on the server: a conflict",
         {},
         {},
         kAnnSynced,
         changed({entry("uid=1", "s2", kAnnThere)}),
         {{Action::Conflict, 1, "uid=1", "s2", none, kAnnThere}}},
        {"removed on the server, unchanged in the book: the record goes",
         {{1, kAnn}},
         {},
         kAnnSynced,
         changed({}, {"uid=1"}),
         {{Action::Take, 1, "uid=1", "s1", kAnn, none}},
         0,
         1},
        {"missing from a complete fetch is removed on the server",
         {{1, kAnn}, {2, kBob}},
         {},
         {{1, {"uid=1", "s1", kAnn}}, {2, {"uid=2", "s1", kBob}}},
         complete({entry("uid=2", "s1", kBob)}),
         {{Action::Take, 1, "uid=1", "s1", kAnn, none}},
         0,
         1},
        {"removed on the server, changed in the book: a conflict",
         {{1, kAnnHere}},
         {},
         kAnnSynced,
         changed({}, {"uid=1"}),
         {{Action::Conflict, 1, "uid=1", "s1", kAnnHere, none}}},
        {"gone on both sides: forgotten",
         {},
         {},
         kAnnSynced,
         changed({}, {"uid=1"}),
         {{Action::Forget, 1, "uid=1", "s1", none, none}}},
        {"a record the filter hides is still in the book",
         {{1, kAnn}, {2, kBob}},
         {1},
         kAnnSynced,
         changed({}),
         {{Action::Create, 2, "", "", kBob, none}}},
        {"a record of fewer texts holds the same ten",
         {{1, Texts(kAnn.begin(), kAnn.begin() + 10)}, {2, Texts{"Bob", "Two"}}},
         {},
         {{1, {"uid=1", "s1", kAnn}}, {2, {"uid=2", "s1", kBob}}},
         changed({}),
         {}},
        {"new in the book: a new entry",
         {{1, kAnn}, {2, kBob}},
         {},
         kAnnSynced,
         changed({}),
         {{Action::Create, 2, "", "", kBob, none}}},
        {"new on the server: a new record",
         {{1, kAnn}},
         {},
         kAnnSynced,
         changed({entry("cn=Bob Two", "t", kBob)}),
         {{Action::Take, 0, "cn=Bob Two", "t", none, kBob}},
         1},
        {"afresh, equal texts agree: a record and its entry made before the state was saved",
         {{1, kAnn}, {2, kBob}},
         {},
         {},
         complete({entry("cn=Bob Two", "t", kBob), entry("uid=1", "s1", kAnn, 1)}),
         {{Action::Agree, 2, "cn=Bob Two", "t", kBob, kBob},
          {Action::Agree, 1, "uid=1", "s1", kAnn, kAnn}}},
        {"afresh, an entry named by the record's id with other texts is a conflict",
         {{1, kAnnHere}},
         {},
         {},
         complete({entry("uid=1", "s1", kAnnThere, 1)}),
         {{Action::Conflict, 1, "uid=1", "s1", kAnnHere, kAnnThere}},
         1},
        {"afresh, equal records are matched one to one",
         {{1, kBob}, {2, kBob}},
         {},
         {},
         complete({entry("k1", "t", kBob), entry("k2", "t", kBob), entry("k3", "t", kBob)}),
         {{Action::Agree, 1, "k1", "t", kBob, kBob},
          {Action::Agree, 2, "k2", "t", kBob, kBob},
          {Action::Take, 0, "k3", "t", none, kBob}},
         1},
        {"an entry given twice counts as its last",
         {{1, kAnn}},
         {},
         kAnnSynced,
         changed({entry("uid=1", "s2", kAnnThere), entry("uid=1", "s3", kAnn)}),
         {{Action::Agree, 1, "uid=1", "s3", kAnn, kAnn}}},
        {"an entry's name carrying the id of a record already synced names nothing",
         {{1, kAnn}},
         {},
         kAnnSynced,
         changed({entry("uid=1,ou=Elsewhere", "t", kBobThere, 1)}),
         {{Action::Take, 0, "uid=1,ou=Elsewhere", "t", none, kBobThere}},
         1},
    };
}

TEST(SyncPlan, ComparesTheBookTheStateAndTheServerRecordByRecord) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.what);
        Book book;
        for (const auto& [id, texts] : row.book) {
            RecordPtr r = std::make_unique<PersonRecord>(texts);
            r->setId(id);
            r->setLoadOrder(static_cast<int32_t>(id));
            ASSERT_EQ(book.insert(r), Book::InsertResult::Inserted);
        }
        if (!row.hidden.empty()) {
            book.hideFailing([&](const PersonRecord& r) {
                return std::find(row.hidden.begin(), row.hidden.end(), r.id()) == row.hidden.end();
            });
        }
        const SyncPlan plan = planSync(book, {"scope", "cookie", row.state}, row.changes);
        EXPECT_EQ(plan.changes, row.expected);
        EXPECT_EQ(plan.recordsIn, row.recordsIn);
        EXPECT_EQ(plan.recordsOut, row.recordsOut);
    }
}

TEST(SyncPlan, TellsWhichTextsHadToBeTransliterated) {
    Book book;
    PeerChanges changes = changed({entry("k", "t", kBob)});
    changes.changed[0].transliterated = true;
    const SyncPlan plan = planSync(book, {}, changes);
    ASSERT_EQ(plan.changes.size(), 1u);
    EXPECT_TRUE(plan.changes[0].transliterated);
}

}  // namespace
}  // namespace quillary
