#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <utility>

namespace quillary::testing {

// The outcome of one of the ldap-utils programs run against a test server.
struct LdapToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// A real slapd for a test: a cn=config made with slapadd in a temporary folder (mdb backend,
// the core, cosine and inetOrgPerson schemas, the program's own schema unless told otherwise,
// the syncprov overlay), listening on a free loopback port as the current user and stopped by
// its pid when the object goes. The tree holds the base entry and a "reader" account whose
// searches the server's size limit applies to (the root DN has none).
class SlapdServer {
public:
    struct Options {
        bool programSchema = true;
        bool syncProvider = true;  // the syncprov overlay
        bool tls = false;          // a test CA and server certificate: ldaps:// and StartTLS
        int sizeLimit = 500;       // for every account but the root DN
        // Multi-provider replication: this server's id (1 or 2) and the other provider's port.
        int serverId = 0;
        int peerPort = 0;
        int port = 0;  // 0: a free one
        bool baseEntries = true;
        // More entries loaded with slapadd before the server starts (fast for many).
        QByteArray entries;
    };

    static constexpr const char* kBase = "dc=example,dc=org";
    static constexpr const char* kRootDn = "cn=admin,dc=example,dc=org";
    static constexpr const char* kRootPassword = "test-root-password";
    static constexpr const char* kReaderDn = "cn=reader,dc=example,dc=org";
    static constexpr const char* kReaderPassword = "test-reader-password";

    SlapdServer();
    explicit SlapdServer(const Options& options);
    ~SlapdServer();
    SlapdServer(const SlapdServer&) = delete;
    SlapdServer& operator=(const SlapdServer&) = delete;

    // Two providers replicating each other; the first holds the base entries.
    static std::pair<std::unique_ptr<SlapdServer>, std::unique_ptr<SlapdServer>> providerPair();

    // Empty when the server runs; else why it could not start.
    const QString& error() const { return m_error; }
    bool running() const { return m_process.state() == QProcess::Running; }
    int port() const { return m_port; }
    QString url() const;       // ldap://127.0.0.1:PORT
    QString ldapsUrl() const;  // ldaps://127.0.0.1:PORT (with tls)
    QString caFile() const;    // the test CA's certificate (with tls)
    QString folder() const { return m_dir.path(); }

    // Stops the server by its pid and waits for it; start() brings it back on the same port
    // with the same tree.
    void stop();
    bool start();

    // ldapadd, ldapmodify, ldapdelete or ldapsearch as the root DN against the server, with
    // `input` on standard input.
    LdapToolRun tool(const QString& program, const QStringList& arguments,
                     const QByteArray& input = {}) const;

private:
    bool configure();
    bool makeCertificates();

    Options m_options;
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    int m_tlsPort = 0;
    QString m_error;
};

// A free TCP port on 127.0.0.1 (bound and released; the server binds it right after).
int freeLoopbackPort();

}  // namespace quillary::testing
