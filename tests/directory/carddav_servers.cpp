#include "carddav_servers.h"

#include <gtest/gtest.h>

namespace quillary::testing {
namespace {

std::unique_ptr<RadicaleServer>& radicaleSlot() {
    static std::unique_ptr<RadicaleServer> server;
    return server;
}

std::unique_ptr<XandikosServer>& xandikosSlot() {
    static std::unique_ptr<XandikosServer> server;
    return server;
}

// Stops the servers after the last test, while the application object still lives.
class Servers : public ::testing::Environment {
public:
    void TearDown() override {
        radicaleSlot().reset();
        xandikosSlot().reset();
    }
};

const auto* const kServers = ::testing::AddGlobalTestEnvironment(new Servers);

template <typename Server>
Server& started(std::unique_ptr<Server>& slot) {
    if (!slot) {
        slot = std::make_unique<Server>();
        if constexpr (std::is_same_v<Server, RadicaleServer>) {
            slot->addUser(QStringLiteral("alice"), QStringLiteral("secret"));
            slot->setLogin("alice:secret");
        }
        if (!slot->start()) {
            ADD_FAILURE() << "the server does not start: " << slot->log().toStdString();
        }
    }
    return *slot;
}

}  // namespace

RadicaleServer& radicale() { return started(radicaleSlot()); }
XandikosServer& xandikos() { return started(xandikosSlot()); }

DavServer& serverOf(const ServerKind& kind) {
    if (kind.isRadicale) return radicale();
    return xandikos();
}

QString freshAddressBook(const ServerKind& kind) {
    QString name = QStringLiteral("t-%1-%2").arg(
        QString::fromUtf8(
            ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()),
        QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    name.replace(u'/', u'-');
    if (kind.isRadicale) return radicale().addAddressBook(QStringLiteral("alice"), name);
    const QString path = xandikos().addAddressBook(name);
    EXPECT_FALSE(path.isEmpty()) << "xandikos made no address book " << name.toStdString();
    return path;
}

CardDavSettings settingsFor(const ServerKind& kind, const QString& path) {
    CardDavSettings settings;
    settings.server.url = QUrl(serverOf(kind).url() + path);
    if (kind.isRadicale) {
        settings.server.user = QStringLiteral("alice");
        settings.server.password = QStringLiteral("secret");
    }
    return settings;
}

}  // namespace quillary::testing
