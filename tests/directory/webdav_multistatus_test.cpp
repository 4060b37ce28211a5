// The multistatus answers of WebDAV servers as the address-book sync reads them.
#include "directory/webdav_multistatus.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace quillary {
namespace {

Multistatus read(const QByteArray& xml) {
    auto result = parseMultistatus(xml);
    if (auto* reason = std::get_if<QString>(&result)) {
        ADD_FAILURE() << reason->toStdString();
        return {};
    }
    return std::get<Multistatus>(result);
}

QString failureOf(const QByteArray& xml) {
    auto result = parseMultistatus(xml);
    if (auto* reason = std::get_if<QString>(&result)) return *reason;
    return QStringLiteral("(read)");
}

TEST(ParseMultistatus, ReadsACollectionsPropertiesWithAnyPrefixes) {
    // As one server writes it: prefixes, a propstat of properties it does not have.
    const Multistatus m = read(
        "<ns0:multistatus xmlns:ns0=\"DAV:\" xmlns:ns1=\"urn:ietf:params:xml:ns:carddav\">"
        "<ns0:response><ns0:href>/user/contacts/addressbook/</ns0:href>"
        "<ns0:propstat><ns0:status>HTTP/1.1 200 OK</ns0:status><ns0:prop>"
        "<ns0:resourcetype><ns0:collection /><ns1:addressbook /></ns0:resourcetype>"
        "<ns0:current-user-principal><ns0:href>/user/</ns0:href></ns0:current-user-principal>"
        "<ns0:supported-report-set><ns0:supported-report><ns0:sync-collection />"
        "</ns0:supported-report></ns0:supported-report-set>"
        "<ns0:getetag>\"36fd\"</ns0:getetag></ns0:prop></ns0:propstat>"
        "<ns0:propstat><ns0:status>HTTP/1.1 404 Not Found</ns0:status><ns0:prop>"
        "<ns1:addressbook-home-set><ns0:href>/wrong/</ns0:href></ns1:addressbook-home-set>"
        "</ns0:prop></ns0:propstat></ns0:response></ns0:multistatus>");
    ASSERT_EQ(m.responses.size(), 1u);
    const DavResponse& r = m.responses[0];
    EXPECT_EQ(r.href, QStringLiteral("/user/contacts/addressbook/"));
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.collection);
    EXPECT_TRUE(r.addressBook);
    EXPECT_TRUE(r.syncReport);
    EXPECT_EQ(r.principal, QStringLiteral("/user/"));
    EXPECT_EQ(r.homeSet, QString());  // only in the 404 propstat
    EXPECT_EQ(r.etag, QByteArray("\"36fd\""));
}

TEST(ParseMultistatus, ReadsASyncReportWithChangedAndRemovedCards) {
    // As another writes it: a default namespace, the token first, a card in CDATA.
    const Multistatus m = read(
        "<?xml version='1.0' encoding='utf-8'?>\n"
        "<multistatus xmlns=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:carddav\">"
        "<sync-token>http://radicale.org/ns/sync/86</sync-token>"
        "<response><href>http://127.0.0.1:5232/a/c/x%20y.vcf</href><propstat><prop>"
        "<getetag>\"e1\"</getetag><C:address-data><![CDATA[BEGIN:VCARD\r\nFN:\xC3\xA9\r\n"
        "END:VCARD\r\n]]></C:address-data></prop><status>HTTP/1.1 200 OK</status></propstat>"
        "</response>"
        "<response><href>/a/c/z.vcf</href><propstat><prop><C:address-data>BEGIN:VCARD&#13;\n"
        "END:VCARD&#13;\n</C:address-data></prop><status>HTTP/1.1 200 OK</status></propstat>"
        "</response>"
        "<response><href>/a/c/gone.vcf</href><status>HTTP/1.1 404 Not Found</status></response>"
        "</multistatus>");
    EXPECT_EQ(m.syncToken, QByteArray("http://radicale.org/ns/sync/86"));
    ASSERT_EQ(m.responses.size(), 3u);
    EXPECT_EQ(m.responses[0].href, QStringLiteral("http://127.0.0.1:5232/a/c/x%20y.vcf"));
    EXPECT_EQ(m.responses[0].status, 200);
    EXPECT_EQ(m.responses[0].etag, QByteArray("\"e1\""));
    // XML reads every line end as LF; only an escaped CR stays.
    EXPECT_EQ(m.responses[0].addressData, QByteArray("BEGIN:VCARD\nFN:\xC3\xA9\nEND:VCARD\n"));
    EXPECT_EQ(m.responses[1].addressData, QByteArray("BEGIN:VCARD\r\nEND:VCARD\r\n"));
    EXPECT_EQ(m.responses[2].href, QStringLiteral("/a/c/gone.vcf"));
    EXPECT_EQ(m.responses[2].status, 404);
    EXPECT_TRUE(m.responses[2].etag.isEmpty());
}

QByteArray nested(int depth) {
    QByteArray xml = "<multistatus xmlns=\"DAV:\">";
    for (int i = 1; i < depth; ++i) xml += "<x>";
    for (int i = 1; i < depth; ++i) xml += "</x>";
    return xml + "</multistatus>";
}

QByteArray withResponses(int count) {
    QByteArray xml = "<multistatus xmlns=\"DAV:\">";
    for (int i = 0; i < count; ++i) xml += "<response/>";
    return xml + "</multistatus>";
}

TEST(ParseMultistatus, AnswersWithinTheBoundsAreRead) {
    EXPECT_EQ(read(nested(kMostDavNesting)).responses.size(), 0u);
    EXPECT_EQ(read(withResponses(kMostDavResponses)).responses.size(), size_t(kMostDavResponses));
}

struct Unreadable {
    const char* name;
    QByteArray xml;
    const char* reason;
};

class ParseMultistatusFails : public ::testing::TestWithParam<Unreadable> {};

TEST_P(ParseMultistatusFails, SaysWhy) {
    EXPECT_EQ(failureOf(GetParam().xml), QString::fromUtf8(GetParam().reason));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseMultistatusFails,
    ::testing::Values(
        Unreadable{"Empty", "",
                   "the answer is not readable XML (line 1: Premature end of document.)"},
        Unreadable{"CutShort", "<multistatus xmlns=\"DAV:\"><response>",
                   "the answer is not readable XML (line 1: Premature end of document.)"},
        Unreadable{"AnotherRoot", "<error xmlns=\"DAV:\"><valid-sync-token/></error>",
                   "the answer is no WebDAV multistatus"},
        Unreadable{"NoNamespace", "<multistatus><response/></multistatus>",
                   "the answer is no WebDAV multistatus"},
        Unreadable{"TooDeep", nested(kMostDavNesting + 1),
                   "the answer nests its elements too deep"},
        Unreadable{"TooManyResponses", withResponses(kMostDavResponses + 1),
                   "the answer lists more than 200000 entries"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillary
