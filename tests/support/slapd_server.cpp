#include "slapd_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <csignal>

namespace quillary::testing {
namespace {

const QString kSlapd = QStringLiteral("/usr/sbin/slapd");
const QString kSchemaDir = QStringLiteral("/etc/ldap/schema");

QString ldapUrl(const char* scheme, int port) {
    return QStringLiteral("%1://127.0.0.1:%2/").arg(QLatin1String(scheme)).arg(port);
}

bool accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// Runs a program to its end; false with the reason in `error` when it fails.
bool runToEnd(const QString& program, const QStringList& arguments, QString& error,
              const QByteArray& input = {}) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForStarted(10000)) {
        error = program + QStringLiteral(" did not start");
        return false;
    }
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) +
                QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAllStandardError()) +
                QString::fromLocal8Bit(p.readAllStandardOutput());
        return false;
    }
    return true;
}

bool write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) &&
           f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
           f.write(bytes) == bytes.size() && f.flush();
}

}  // namespace

int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0) {
        port = ntohs(a.sin_port);
    }
    ::close(fd);
    return port;
}

SlapdServer::SlapdServer() : SlapdServer(Options{}) {}

SlapdServer::SlapdServer(const Options& options) : m_options(options) {
    m_port = options.port != 0 ? options.port : freeLoopbackPort();
    if (options.tls) m_tlsPort = freeLoopbackPort();
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    if ((!options.tls || makeCertificates()) && configure()) start();
}

SlapdServer::~SlapdServer() { stop(); }

std::pair<std::unique_ptr<SlapdServer>, std::unique_ptr<SlapdServer>> SlapdServer::providerPair() {
    Options one;
    one.port = freeLoopbackPort();
    one.peerPort = freeLoopbackPort();
    one.serverId = 1;
    Options two = one;
    std::swap(two.port, two.peerPort);
    two.serverId = 2;
    two.baseEntries = false;
    return {std::make_unique<SlapdServer>(one), std::make_unique<SlapdServer>(two)};
}

QString SlapdServer::url() const { return ldapUrl("ldap", m_port).chopped(1); }
QString SlapdServer::ldapsUrl() const { return ldapUrl("ldaps", m_tlsPort).chopped(1); }
QString SlapdServer::caFile() const { return m_dir.filePath(QStringLiteral("ca.pem")); }

bool SlapdServer::makeCertificates() {
    const QString openssl = QStringLiteral("openssl");
    const QString ca = m_dir.filePath(QStringLiteral("ca"));
    const QString server = m_dir.filePath(QStringLiteral("server"));
    const QString ext = m_dir.filePath(QStringLiteral("server.ext"));
    if (!write(ext, "subjectAltName=IP:127.0.0.1,DNS:localhost\n")) {
        m_error = QStringLiteral("cannot write ") + ext;
        return false;
    }
    const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"),
                         QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                         QStringLiteral("-nodes")};
    return runToEnd(
               openssl,
               QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                   QStringList{QStringLiteral("-keyout"), ca + QStringLiteral(".key"),
                               QStringLiteral("-out"), ca + QStringLiteral(".pem"),
                               QStringLiteral("-days"), QStringLiteral("2"),
                               QStringLiteral("-subj"), QStringLiteral("/CN=Quillary test CA")},
               m_error) &&
           runToEnd(openssl,
                    QStringList{QStringLiteral("req")} + ec +
                        QStringList{QStringLiteral("-keyout"), server + QStringLiteral(".key"),
                                    QStringLiteral("-out"), server + QStringLiteral(".csr"),
                                    QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")},
                    m_error) &&
           runToEnd(openssl,
                    {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                     server + QStringLiteral(".csr"), QStringLiteral("-CA"),
                     ca + QStringLiteral(".pem"), QStringLiteral("-CAkey"),
                     ca + QStringLiteral(".key"), QStringLiteral("-CAcreateserial"),
                     QStringLiteral("-out"), server + QStringLiteral(".pem"),
                     QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), ext},
                    m_error);
}

bool SlapdServer::configure() {
    const QString dir = m_dir.path();
    if (!QDir(dir).mkpath(QStringLiteral("config")) || !QDir(dir).mkpath(QStringLiteral("db"))) {
        m_error = QStringLiteral("cannot make the server's folders");
        return false;
    }
    QByteArray config = "dn: cn=config\nobjectClass: olcGlobal\ncn: config\n";
    config += "olcPidFile: " + QFile::encodeName(dir) + "/slapd.pid\n";
    if (m_options.serverId != 0) {
        const int first = m_options.serverId == 1 ? m_port : m_options.peerPort;
        const int second = m_options.serverId == 1 ? m_options.peerPort : m_port;
        config += "olcServerID: 1 " + ldapUrl("ldap", first).toUtf8() + "\n";
        config += "olcServerID: 2 " + ldapUrl("ldap", second).toUtf8() + "\n";
    }
    if (m_options.tls) {
        const QByteArray d = QFile::encodeName(dir);
        config += "olcTLSCACertificateFile: " + d + "/ca.pem\n";
        config += "olcTLSCertificateFile: " + d + "/server.pem\n";
        config += "olcTLSCertificateKeyFile: " + d + "/server.key\n";
    }
    config +=
        "\ndn: cn=module{0},cn=config\nobjectClass: olcModuleList\ncn: module{0}\n"
        "olcModulePath: /usr/lib/ldap\nolcModuleLoad: back_mdb\n";
    if (m_options.syncProvider) config += "olcModuleLoad: syncprov\n";
    config += "\ndn: cn=schema,cn=config\nobjectClass: olcSchemaConfig\ncn: schema\n\n";
    for (const char* schema : {"core", "cosine", "inetorgperson"}) {
        config += "include: file://" + QFile::encodeName(kSchemaDir) + "/" + schema + ".ldif\n\n";
    }
    if (m_options.programSchema) {
        config += "include: file://" QUILLARY_SOURCE_DIR "/resources/ldap/quillary.ldif\n\n";
    }
    config +=
        "dn: olcDatabase={-1}frontend,cn=config\nobjectClass: olcDatabaseConfig\n"
        "objectClass: olcFrontendConfig\nolcDatabase: {-1}frontend\n\n"
        "dn: olcDatabase={0}config,cn=config\nobjectClass: olcDatabaseConfig\n"
        "olcDatabase: {0}config\nolcAccess: {0}to * by * none\n\n"
        "dn: olcDatabase={1}mdb,cn=config\nobjectClass: olcDatabaseConfig\n"
        "objectClass: olcMdbConfig\nolcDatabase: {1}mdb\n";
    config += QByteArray("olcSuffix: ") + kBase + "\nolcRootDN: " + kRootDn +
              "\nolcRootPW: " + kRootPassword + "\n";
    config += "olcDbDirectory: " + QFile::encodeName(dir) + "/db\n";
    config +=
        "olcDbMaxSize: 1073741824\nolcDbNoSync: TRUE\nolcDbIndex: objectClass eq\n"
        "olcDbIndex: entryCSN,entryUUID eq\n";
    config += "olcSizeLimit: " + QByteArray::number(m_options.sizeLimit) + "\n";
    config +=
        "olcAccess: {0}to attrs=userPassword by anonymous auth by * none\n"
        "olcAccess: {1}to * by users write by * read\n";
    if (m_options.serverId != 0) {
        int rid = 1;
        for (const int port : {m_port, m_options.peerPort}) {
            if (port == m_port) continue;
            config += "olcSyncrepl: rid=00" + QByteArray::number(rid++) +
                      " provider=" + ldapUrl("ldap", port).toUtf8() + " binddn=\"" + kRootDn +
                      "\" bindmethod=simple credentials=" + kRootPassword + " searchbase=\"" +
                      kBase + "\" type=refreshAndPersist retry=\"1 +\" timeout=3\n";
        }
        config += "olcMultiProvider: TRUE\n";
    }
    if (m_options.syncProvider) {
        config +=
            "\ndn: olcOverlay={0}syncprov,olcDatabase={1}mdb,cn=config\n"
            "objectClass: olcOverlayConfig\nobjectClass: olcSyncProvConfig\n"
            "olcOverlay: {0}syncprov\nolcSpSessionlog: 100000\n";
    }
    const QString configLdif = m_dir.filePath(QStringLiteral("config.ldif"));
    // The tools read the root password from a file rather than their command line.
    if (!write(m_dir.filePath(QStringLiteral("root.password")), kRootPassword) ||
        !write(configLdif, config)) {
        m_error = QStringLiteral("cannot write ") + configLdif;
        return false;
    }
    const QString configDir = m_dir.filePath(QStringLiteral("config"));
    if (!runToEnd(QStringLiteral("/usr/sbin/slapadd"),
                  {QStringLiteral("-n0"), QStringLiteral("-F"), configDir, QStringLiteral("-l"),
                   configLdif},
                  m_error)) {
        return false;
    }
    if (!m_options.baseEntries) return true;
    QByteArray data = QByteArray("dn: ") + kBase +
                      "\nobjectClass: dcObject\nobjectClass: organization\no: Example\n"
                      "dc: example\n\n";
    data += QByteArray("dn: ") + kReaderDn +
            "\nobjectClass: person\nobjectClass: simpleSecurityObject\ncn: reader\n"
            "sn: reader\nuserPassword: " +
            kReaderPassword + "\n\n";
    data += m_options.entries;
    const QString dataLdif = m_dir.filePath(QStringLiteral("data.ldif"));
    if (!write(dataLdif, data)) {
        m_error = QStringLiteral("cannot write ") + dataLdif;
        return false;
    }
    return runToEnd(QStringLiteral("/usr/sbin/slapadd"),
                    {QStringLiteral("-F"), configDir, QStringLiteral("-b"),
                     QString::fromLatin1(kBase), QStringLiteral("-l"), dataLdif},
                    m_error);
}

bool SlapdServer::start() {
    if (running()) return true;
    QString listen = ldapUrl("ldap", m_port);
    if (m_options.tls) listen += QLatin1Char(' ') + ldapUrl("ldaps", m_tlsPort);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // A test that crashes takes its server with it.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start(kSlapd,
                    {QStringLiteral("-F"), m_dir.filePath(QStringLiteral("config")),
                     QStringLiteral("-h"), listen, QStringLiteral("-d"), QStringLiteral("0")});
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("slapd did not start");
        return false;
    }
    // Up when its ports accept connections; slapd opens them once its configuration is read.
    const QDeadlineTimer deadline(20000);
    while (!accepts(m_port) || (m_options.tls && !accepts(m_tlsPort))) {
        if (m_process.state() != QProcess::Running || deadline.hasExpired()) {
            m_process.waitForFinished(1000);
            m_error = QStringLiteral("slapd did not come up: ") +
                      QString::fromLocal8Bit(m_process.readAll());
            stop();
            return false;
        }
        QThread::msleep(10);
    }
    m_error.clear();
    return true;
}

void SlapdServer::stop() {
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.terminate();  // SIGTERM to the pid QProcess started
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

LdapToolRun SlapdServer::tool(const QString& program, const QStringList& arguments,
                              const QByteArray& input) const {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (m_options.tls) env.insert(QStringLiteral("LDAPTLS_CACERT"), caFile());
    env.insert(QStringLiteral("LDAPNOINIT"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.start(program,
            QStringList{QStringLiteral("-x"), QStringLiteral("-H"), url(), QStringLiteral("-D"),
                        QString::fromLatin1(kRootDn), QStringLiteral("-y"),
                        m_dir.filePath(QStringLiteral("root.password"))} +
                arguments);
    LdapToolRun r;
    if (!p.waitForStarted(10000)) return r;
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

}  // namespace quillary::testing
