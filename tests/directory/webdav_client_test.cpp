// What the WebDAV client refuses before it sends anything, and how it names the server.
#include "directory/webdav_client.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>
#include <variant>

#include "support/test_support.h"

namespace quillary {
namespace {

struct Address {
    const char* name;
    const char* url;
    const char* caFile;
    const char* server;   // as messages name it
    const char* refusal;  // empty: the settings can be used
};

class WebDavSettingsCheck : public ::testing::TestWithParam<Address> {};

TEST_P(WebDavSettingsCheck, RefusesWhatIsUnsafeOrUnusable) {
    const Address& a = GetParam();
    WebDavSettings settings;
    settings.url = QUrl(QString::fromUtf8(a.url));
    settings.user = QStringLiteral("alice");
    settings.password = QStringLiteral("secret");
    settings.caFile = QString::fromUtf8(a.caFile);
    const WebDavClient client(settings);
    EXPECT_EQ(client.serverName(), QString::fromUtf8(a.server));
    const std::optional<PeerFailure> refusal = client.check();
    EXPECT_EQ(refusal ? refusal->message : QString(), QString::fromUtf8(a.refusal));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WebDavSettingsCheck,
    ::testing::Values(
        Address{"HttpsAnywhere", "https://dav.example.com/dav/", "", "https://dav.example.com:443",
                ""},
        Address{"HttpToLoopback", "http://127.0.0.1:5232/", "", "http://127.0.0.1:5232", ""},
        Address{"HttpToLocalhost", "http://localhost:8080", "", "http://localhost:8080", ""},
        Address{"HttpToIpv6Loopback", "http://[::1]:8080/", "", "http://[::1]:8080", ""},
        Address{"LoginInTheUrlIsNotShown", "https://bob:pw@dav.example.com:8443/x", "",
                "https://dav.example.com:8443", ""},
        Address{"PlainHttpElsewhere", "http://dav.example.com/dav/", "",
                "http://dav.example.com:80",
                "http://dav.example.com:80: plain http would send the password and the contacts "
                "unencrypted; use https"},
        Address{"PlainHttpToAnotherAddress", "http://192.168.1.2:5232/", "",
                "http://192.168.1.2:5232",
                "http://192.168.1.2:5232: plain http would send the password and the contacts "
                "unencrypted; use https"},
        Address{"AnotherScheme", "ftp://dav.example.com/", "", "ftp://dav.example.com:80",
                "ftp://dav.example.com/: the address must begin with http:// or https://"},
        Address{"NoServer", "https:///dav/", "", "https://:443",
                "https:///dav/: the address names no server"},
        Address{"ACaFileWithoutCertificates", "https://dav.example.com/", "/dev/null",
                "https://dav.example.com:443",
                "https://dav.example.com:443: the CA file /dev/null holds no certificate that can "
                "be read"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WebDavClient, HrefsBecomePathsAndBack) {
    WebDavSettings settings;
    settings.url = QUrl(QStringLiteral("http://127.0.0.1:5232/a/"));
    const WebDavClient client(settings);
    EXPECT_EQ(client.pathOfHref(QStringLiteral("/a/b%20c.vcf")), QStringLiteral("/a/b c.vcf"));
    EXPECT_EQ(client.pathOfHref(QStringLiteral("http://127.0.0.1:5232/a/d.vcf")),
              QStringLiteral("/a/d.vcf"));
    EXPECT_EQ(WebDavClient::hrefOfPath(QStringLiteral("/a/b c&d.vcf")),
              QByteArray("/a/b%20c&d.vcf"));
}

TEST(WebDavClient, ARequestTheServerDoesNotAnswerIsGivenUpWhenAsked) {
    QTcpServer silent;  // takes the connection and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    WebDavSettings settings;
    settings.url = QUrl(QStringLiteral("http://127.0.0.1:%1/dav/").arg(silent.serverPort()));
    int asked = 0;
    settings.stopRequested = [&asked] { return ++asked == 3; };
    WebDavClient client(settings);
    const auto reply = client.send("PROPFIND", QStringLiteral("/dav/"));
    ASSERT_TRUE(std::holds_alternative<PeerFailure>(reply));
    EXPECT_EQ(std::get<PeerFailure>(reply).message,
              QStringLiteral("http://127.0.0.1:%1: the request was given up as the session ends")
                  .arg(silent.serverPort()));
    EXPECT_EQ(asked, 3);
}

}  // namespace
}  // namespace quillary
