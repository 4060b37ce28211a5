#include "ldap_peer.h"

#include <lber.h>
#include <ldap.h>
#include <netdb.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QHostAddress>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <deque>
#include <sstream>

#include "core/book.h"
#include "directory/ldap_escape.h"
#include "exchange/exchange_text.h"
#include "exchange/record_uid.h"

namespace quillary {
namespace {

constexpr int kNetworkTimeoutSeconds = 10;
constexpr int kOperationTimeoutSeconds = 120;
constexpr const char* kSystemAuthorities = "/etc/ssl/certs/ca-certificates.crt";

// The attribute that holds each of the record's texts.
constexpr std::array<const char*, kFieldCount> kFieldAttributes{"givenName",
                                                                "sn",
                                                                "quillaryEntryDate",
                                                                "ou",
                                                                "departmentNumber",
                                                                "title",
                                                                "telephoneNumber",
                                                                "facsimileTelephoneNumber",
                                                                "mail",
                                                                "description"};
constexpr const char* kClass = "quillaryPerson";

// What a search asks for: the book's attributes, the names and the change stamps.
const char* const kEntryAttributes[] = {"givenName",
                                        "sn",
                                        "quillaryEntryDate",
                                        "ou",
                                        "departmentNumber",
                                        "title",
                                        "telephoneNumber",
                                        "facsimileTelephoneNumber",
                                        "mail",
                                        "description",
                                        "cn",
                                        "objectClass",
                                        "entryCSN",
                                        "modifyTimestamp",
                                        "createTimestamp",
                                        nullptr};
// A listing of the names in scope, with when each entry was made.
const char* const kNamesOnly[] = {"createTimestamp", nullptr};

const QString kCaption = QStringLiteral("Directory");

std::string_view textOf(const std::vector<std::string>& texts, FieldId f) {
    const auto i = static_cast<size_t>(toIndex(f));
    return i < texts.size() ? std::string_view(texts[i]) : std::string_view();
}

// This computer by its name or a loopback address; a name such as 127.example.org is another
// machine's.
bool loopbackHost(const std::string& host) {
    if (host == "localhost") return true;
    const QHostAddress address(QString::fromStdString(host));
    return !address.isNull() && address.isLoopback();
}

// A host name or address and nothing else: libldap reads spaces and commas as a list of servers.
bool plainHost(const std::string& host) {
    return std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '-' || c == '_' || c == ':';
    });
}

std::string stringOf(const berval& v) { return std::string(v.bv_val, v.bv_len); }

// Whether anything accepts a TCP connection at host:port: what tells a TLS handshake that
// failed from a server that is not there.
bool tcpAnswers(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
    bool answers = false;
    for (addrinfo* a = found; a && !answers; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            answers = true;
        } else if (errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int error = 0;
            socklen_t size = sizeof error;
            answers = ::poll(&p, 1, kNetworkTimeoutSeconds * 1000) == 1 &&
                      getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        }
        ::close(fd);
    }
    freeaddrinfo(found);
    return answers;
}

// Owns what libldap hands out.
struct MessageFree {
    void operator()(LDAPMessage* m) const { ldap_msgfree(m); }
};
using Message = std::unique_ptr<LDAPMessage, MessageFree>;
struct ControlsFree {
    void operator()(LDAPControl** c) const { ldap_controls_free(c); }
};
using Controls = std::unique_ptr<LDAPControl*, ControlsFree>;
struct ControlFree {
    void operator()(LDAPControl* c) const { ldap_control_free(c); }
};
using Control = std::unique_ptr<LDAPControl, ControlFree>;

// The answer to the operation `msgid` and its result code; none (and LDAP_SERVER_DOWN) when
// the server gave none in time.
Message awaitResult(LDAP* ld, int msgid, int& code) {
    timeval wait{kOperationTimeoutSeconds, 0};
    LDAPMessage* raw = nullptr;
    if (ldap_result(ld, msgid, LDAP_MSG_ALL, &wait, &raw) <= 0) {
        ldap_msgfree(raw);
        code = LDAP_SERVER_DOWN;
        return nullptr;
    }
    Message result(raw);
    code = LDAP_SUCCESS;
    ldap_parse_result(ld, result.get(), &code, nullptr, nullptr, nullptr, nullptr, 0);
    return result;
}
struct BerFree {
    void operator()(BerElement* b) const { ber_free(b, 1); }
};
using Ber = std::unique_ptr<BerElement, BerFree>;

// A control whose value is what `encode` writes.
template <typename Encode>
Control makeControl(const char* oid, bool critical, Encode encode) {
    Ber ber(ber_alloc_t(LBER_USE_DER));
    if (!ber || !encode(ber.get())) return nullptr;
    berval value{};
    if (ber_flatten2(ber.get(), &value, 0) != 0) return nullptr;
    LDAPControl* control = nullptr;
    if (ldap_control_create(oid, critical ? 1 : 0, &value, 1, &control) != LDAP_SUCCESS) {
        return nullptr;
    }
    return Control(control);
}

// RFC 4528: the write goes ahead only while the entry's stamp is still `stamp`.
Control assertionControl(const std::string& stamp) {
    const char* attribute = stamp.find('#') != std::string::npos ? "entryCSN" : "modifyTimestamp";
    return makeControl(LDAP_CONTROL_ASSERT, true, [&](BerElement* ber) {
        return ber_printf(ber, "t{ss}", static_cast<ber_tag_t>(LDAP_FILTER_EQUALITY), attribute,
                          stamp.c_str()) != -1;
    });
}

// RFC 4527: the written entry's name and stamps come back with the result.
Control postReadControl() {
    return makeControl(LDAP_CONTROL_POST_READ, false, [](BerElement* ber) {
        return ber_printf(ber, "{sss}", "entryCSN", "modifyTimestamp", "objectClass") != -1;
    });
}

// RFC 4533: a refresh of the entries changed since the cookie.
Control syncControl(const std::string& cookie) {
    return makeControl(LDAP_CONTROL_SYNC, true, [&](BerElement* ber) {
        if (ber_printf(ber, "{e", static_cast<ber_int_t>(LDAP_SYNC_REFRESH_ONLY)) == -1) {
            return false;
        }
        if (!cookie.empty()) {
            berval c{static_cast<ber_len_t>(cookie.size()), const_cast<char*>(cookie.data())};
            if (ber_printf(ber, "O", &c) == -1) return false;
        }
        return ber_printf(ber, "N}") != -1;
    });
}

// The values of one attribute as libldap hands them out.
class Values {
public:
    Values(LDAP* ld, LDAPMessage* entry, const char* attribute)
        : m_values(ldap_get_values_len(ld, entry, attribute)) {}
    ~Values() { ldap_value_free_len(m_values); }
    Values(const Values&) = delete;
    Values& operator=(const Values&) = delete;
    int count() const { return m_values ? ldap_count_values_len(m_values) : 0; }
    const berval& operator[](int i) const { return *m_values[i]; }

private:
    berval** m_values;
};

// The attributes of an entry to be written, with their values kept alive for libldap.
class Modifications {
public:
    void set(const char* attribute, std::string value, int op = LDAP_MOD_REPLACE) {
        Item& item = m_items.emplace_back();
        item.attribute = attribute;
        item.op = op;
        if (!value.empty()) item.values.push_back(std::move(value));
    }
    void setMany(const char* attribute, std::vector<std::string> values) {
        Item& item = m_items.emplace_back();
        item.attribute = attribute;
        item.op = LDAP_MOD_ADD;
        item.values = std::move(values);
    }
    // Keeps `value` among the values a replace sets (the entry's RDN must stay in it).
    void keep(std::string_view attribute, std::string value) {
        for (Item& item : m_items) {
            if (item.op != LDAP_MOD_REPLACE || attribute.size() != std::strlen(item.attribute) ||
                strncasecmp(item.attribute, attribute.data(), attribute.size()) != 0) {
                continue;
            }
            if (std::find(item.values.begin(), item.values.end(), value) == item.values.end()) {
                item.values.push_back(std::move(value));
            }
        }
    }
    // For an add: only attributes with values.
    LDAPMod** build(bool dropEmpty) {
        m_mods.clear();
        m_pointers.clear();
        for (Item& item : m_items) {
            if (dropEmpty && item.values.empty()) continue;
            item.bervals.clear();
            for (std::string& v : item.values) {
                item.bervals.push_back(berval{static_cast<ber_len_t>(v.size()), v.data()});
            }
            item.berPointers.clear();
            for (berval& b : item.bervals) item.berPointers.push_back(&b);
            item.berPointers.push_back(nullptr);
            LDAPMod& mod = m_mods.emplace_back();
            mod.mod_op = item.op | LDAP_MOD_BVALUES;
            mod.mod_type = const_cast<char*>(item.attribute);
            mod.mod_bvalues = item.berPointers.data();
        }
        for (LDAPMod& mod : m_mods) m_pointers.push_back(&mod);
        m_pointers.push_back(nullptr);
        return m_pointers.data();
    }

private:
    struct Item {
        const char* attribute = nullptr;
        int op = LDAP_MOD_REPLACE;
        std::vector<std::string> values;
        std::vector<berval> bervals;
        std::vector<berval*> berPointers;
    };
    std::deque<Item> m_items;
    std::deque<LDAPMod> m_mods;
    std::vector<LDAPMod*> m_pointers;
};

std::string utf8(std::string_view ansi) { return utf8Of(ansi).toStdString(); }

// The book's attributes of an entry holding `texts`; the date only where the server knows its
// attribute.
void setTexts(Modifications& mods, const std::vector<std::string>& texts, const std::string& uid,
              bool withDate) {
    const std::string first = utf8(textOf(texts, FieldId::FirstName));
    const std::string last = utf8(textOf(texts, FieldId::LastName));
    std::string cn = first;
    if (!first.empty() && !last.empty()) cn += ' ';
    cn += last;
    if (cn.empty()) cn = uid;
    mods.set("givenName", first);
    mods.set("sn", last.empty() ? (first.empty() ? uid : first) : last);
    mods.set("cn", cn);
    for (int f = toIndex(FieldId::EntryDate); f < kFieldCount; ++f) {
        if (f == toIndex(FieldId::EntryDate) && !withDate) continue;
        mods.set(kFieldAttributes[static_cast<size_t>(f)],
                 utf8(textOf(texts, static_cast<FieldId>(f))));
    }
}

// The value of the RDN "uid=VALUE,..." of a DN, when it is one.
std::string_view uidOfDn(std::string_view dn) {
    if (dn.size() < 5 || strncasecmp(dn.data(), "uid=", 4) != 0) return {};
    const size_t end = dn.find(',');
    return dn.substr(4, end == std::string_view::npos ? std::string_view::npos : end - 4);
}

// A generalized time to the second, "YYYYMMDDHHMMSS".
std::string secondOf(std::string_view time) { return std::string(time.substr(0, 14)); }

uint64_t nameHash(std::string_view dn) {
    uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (const char c : dn) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

// The entries in scope as a timestamp cookie holds them: "time:SINCE" and, for the entries
// made before SINCE's second and for those made in it, their number and the sum of their
// names' hashes. The next fetch compares both groups to see whether any entry went.
struct NameGroups {
    uint64_t olderCount = 0, olderSum = 0, edgeCount = 0, edgeSum = 0;
    friend bool operator==(const NameGroups&, const NameGroups&) = default;
};

NameGroups groupsOf(const std::vector<std::pair<uint64_t, std::string>>& names,
                    const std::string& second) {
    NameGroups g;
    for (const auto& [hash, created] : names) {
        if (created < second) {
            ++g.olderCount;
            g.olderSum += hash;
        } else if (created == second) {
            ++g.edgeCount;
            g.edgeSum += hash;
        }
    }
    return g;
}

// At most this many entries modified in the cookie's last second are named in it, so that the
// next fetch need not bring them again.
constexpr size_t kSeenAtEdge = 100;

// ... then the entries modified in SINCE's second, as the hashes of their names and entryCSNs:
// the next fetch, which asks for modifyTimestamp >= SINCE, leaves out those still unchanged.
std::string timeCookie(const std::string& since,
                       const std::vector<std::pair<uint64_t, std::string>>& names,
                       const std::vector<std::pair<uint64_t, std::string>>& stamps) {
    const std::string second = secondOf(since);
    const NameGroups g = groupsOf(names, second);
    std::string cookie = "time:" + since + " " + std::to_string(g.olderCount) + " " +
                         std::to_string(g.olderSum) + " " + std::to_string(g.edgeCount) + " " +
                         std::to_string(g.edgeSum);
    std::vector<uint64_t> seen;
    for (const auto& [hash, modified] : stamps) {
        if (modified == second) seen.push_back(hash);
    }
    if (seen.size() <= kSeenAtEdge) {
        for (const uint64_t h : seen) cookie += " " + std::to_string(h);
    }
    return cookie;
}

}  // namespace

// What one search brought back.
struct LdapPeer::Read {
    std::vector<PeerEntry> entries;
    int count = 0;      // entries seen, kept or not
    bool gone = false;  // sync: the server reported entries gone or used its present phase
    bool refreshRequired = false;
    std::string cookie;
    std::string newestStamp;  // the latest modifyTimestamp seen
    bool keepTexts = true;
    // Each entry's name (hashed) and the second it was made, when asked for.
    bool collectNames = false;
    std::vector<std::pair<uint64_t, std::string>> names;
    // And each entry's name and entryCSN (hashed) with the second it was last modified.
    std::vector<std::pair<uint64_t, std::string>> stamps;
};

LdapPeer::LdapPeer(LdapSettings settings) : m_settings(std::move(settings)) {}

LdapPeer::~LdapPeer() {
    if (m_ld) ldap_unbind_ext_s(m_ld, nullptr, nullptr);
}

QString LdapPeer::serverName() const { return m_settings.url; }

void LdapPeer::setRecordIds(const std::vector<RecordId>& ids) {
    m_idsByUid.clear();
    m_idsByUid.reserve(ids.size());
    UidMaker uids;
    for (const RecordId id : ids) m_idsByUid.emplace(std::string(uids.uidOf(id)), id);
}

std::string LdapPeer::entryDn(RecordId id) const {
    return "uid=" + escapeDnValue(recordUid(id)) + "," + m_settings.baseDn;
}

PeerFailure LdapPeer::failure(int code, const QString& what) const {
    char* diagnostic = nullptr;
    if (m_ld) ldap_get_option(m_ld, LDAP_OPT_DIAGNOSTIC_MESSAGE, &diagnostic);
    QString detail = QString::fromUtf8(diagnostic ? diagnostic : "");
    ldap_memfree(diagnostic);
    const QString server = serverName();
    const bool tls = m_settings.startTls || m_settings.url.startsWith(QLatin1String("ldaps:"));
    switch (code) {
        case LDAP_INVALID_CREDENTIALS:
            return {server + QStringLiteral(": wrong bind DN or password")};
        case LDAP_SERVER_DOWN:
        case LDAP_CONNECT_ERROR:
        case LDAP_TIMEOUT:
            // A TLS handshake that failed looks like a server that is not there, but the port
            // answers.
            if (tls && tcpAnswers(m_host, m_port)) {
                if (!detail.contains(QLatin1String("TLS"))) {
                    detail = QStringLiteral("the server's certificate was not accepted");
                }
                return {server +
                        QStringLiteral(": the secure connection was refused (%1)").arg(detail)};
            }
            return {server + QStringLiteral(": the server does not answer (%1)")
                                 .arg(QString::fromUtf8(ldap_err2string(code)))};
        default:
            break;
    }
    QString reason = QString::fromUtf8(ldap_err2string(code));
    if (!detail.isEmpty()) reason += QStringLiteral(" (") + detail + QLatin1Char(')');
    return {server + QStringLiteral(": the server refused ") + what + QStringLiteral(": ") +
            reason};
}

std::optional<PeerFailure> LdapPeer::connect() {
    if (m_ld) {
        ldap_unbind_ext_s(m_ld, nullptr, nullptr);
        m_ld = nullptr;
    }
    const QString server = serverName();
    const QByteArray url = m_settings.url.toUtf8();
    LDAPURLDesc* parsed = nullptr;
    if (!(m_settings.url.startsWith(QLatin1String("ldap://")) ||
          m_settings.url.startsWith(QLatin1String("ldaps://"))) ||
        ldap_url_parse(url.constData(), &parsed) != LDAP_URL_SUCCESS) {
        return PeerFailure{server +
                           QStringLiteral(": not a server address; it begins with ldap:// or "
                                          "ldaps://, then the server's name")};
    }
    const bool plain = std::strcmp(parsed->lud_scheme, "ldap") == 0;
    m_host = parsed->lud_host ? parsed->lud_host : "";
    m_port = parsed->lud_port != 0 ? parsed->lud_port : (plain ? LDAP_PORT : LDAPS_PORT);
    ldap_free_urldesc(parsed);
    if (!plainHost(m_host)) {
        return PeerFailure{server + QStringLiteral(": not a server address")};
    }
    if (plain && !loopbackHost(m_host) && !m_settings.startTls) {
        return PeerFailure{server +
                           QStringLiteral(": a connection without encryption to another machine is "
                                          "refused; use ldaps:// or turn StartTLS on")};
    }
    // Only the server checked above: libldap would also try any listed after it.
    const std::string host = m_host.find(':') != std::string::npos ? "[" + m_host + "]" : m_host;
    const std::string one =
        std::string(plain ? "ldap://" : "ldaps://") + host + ":" + std::to_string(m_port);
    if (ldap_initialize(&m_ld, one.c_str()) != LDAP_SUCCESS || !m_ld) {
        m_ld = nullptr;
        return PeerFailure{server + QStringLiteral(": not a server address")};
    }
    const int version = LDAP_VERSION3;
    ldap_set_option(m_ld, LDAP_OPT_PROTOCOL_VERSION, &version);
    ldap_set_option(m_ld, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
    timeval network{kNetworkTimeoutSeconds, 0};
    ldap_set_option(m_ld, LDAP_OPT_NETWORK_TIMEOUT, &network);
    timeval operation{kOperationTimeoutSeconds, 0};
    ldap_set_option(m_ld, LDAP_OPT_TIMEOUT, &operation);
    // The server's certificate is always checked: against the named CA file, else the
    // system's authorities; a fresh TLS context takes the settings.
    const int demand = LDAP_OPT_X_TLS_DEMAND;
    ldap_set_option(m_ld, LDAP_OPT_X_TLS_REQUIRE_CERT, &demand);
    if (!m_settings.caFile.isEmpty()) {
        const QByteArray ca = m_settings.caFile.toLocal8Bit();
        ldap_set_option(m_ld, LDAP_OPT_X_TLS_CACERTFILE, ca.constData());
    } else {
        // The system's authorities, unless the system's LDAP configuration names others.
        char* file = nullptr;
        char* dir = nullptr;
        ldap_get_option(m_ld, LDAP_OPT_X_TLS_CACERTFILE, &file);
        ldap_get_option(m_ld, LDAP_OPT_X_TLS_CACERTDIR, &dir);
        if (!file && !dir && ::access(kSystemAuthorities, R_OK) == 0) {
            ldap_set_option(m_ld, LDAP_OPT_X_TLS_CACERTFILE, kSystemAuthorities);
        }
        ldap_memfree(file);
        ldap_memfree(dir);
    }
    const int client = 0;
    if (ldap_set_option(m_ld, LDAP_OPT_X_TLS_NEWCTX, &client) != LDAP_OPT_SUCCESS &&
        !m_settings.caFile.isEmpty()) {
        return PeerFailure{
            server + QStringLiteral(": the CA file %1 cannot be used").arg(m_settings.caFile)};
    }
    if (m_settings.startTls) {
        const int rc = ldap_start_tls_s(m_ld, nullptr, nullptr);
        if (rc != LDAP_SUCCESS) {
            if (rc == LDAP_SERVER_DOWN || rc == LDAP_CONNECT_ERROR) return failure(rc, {});
            return failure(rc, QStringLiteral("StartTLS"));
        }
    }
    berval password{static_cast<ber_len_t>(m_settings.password.size()), m_settings.password.data()};
    const int rc =
        ldap_sasl_bind_s(m_ld, m_settings.bindDn.empty() ? nullptr : m_settings.bindDn.c_str(),
                         LDAP_SASL_SIMPLE, &password, nullptr, nullptr, nullptr);
    if (rc != LDAP_SUCCESS) return failure(rc, QStringLiteral("the bind"));

    // What the server offers: the sync operation, and the program's schema.
    LDAPMessage* result = nullptr;
    const char* rootAttributes[] = {"supportedControl", "subschemaSubentry", nullptr};
    int code = ldap_search_ext_s(m_ld, "", LDAP_SCOPE_BASE, "(objectClass=*)",
                                 const_cast<char**>(rootAttributes), 0, nullptr, nullptr, nullptr,
                                 0, &result);
    Message root(result);
    if (code != LDAP_SUCCESS) return failure(code, QStringLiteral("reading its root entry"));
    std::string subschema = "cn=Subschema";
    m_syncOffered = false;
    if (LDAPMessage* e = ldap_first_entry(m_ld, root.get())) {
        const Values controls(m_ld, e, "supportedControl");
        for (int i = 0; i < controls.count(); ++i) {
            if (stringOf(controls[i]) == LDAP_CONTROL_SYNC) m_syncOffered = true;
        }
        const Values entry(m_ld, e, "subschemaSubentry");
        if (entry.count() > 0) subschema = stringOf(entry[0]);
    }
    const char* schemaAttributes[] = {"objectClasses", nullptr};
    result = nullptr;
    code = ldap_search_ext_s(m_ld, subschema.c_str(), LDAP_SCOPE_BASE, "(objectClass=subschema)",
                             const_cast<char**>(schemaAttributes), 0, nullptr, nullptr, nullptr, 0,
                             &result);
    Message schema(result);
    m_schema = false;
    if (code == LDAP_SUCCESS) {
        if (LDAPMessage* e = ldap_first_entry(m_ld, schema.get())) {
            const Values classes(m_ld, e, "objectClasses");
            for (int i = 0; i < classes.count() && !m_schema; ++i) {
                m_schema = stringOf(classes[i]).find("NAME 'quillaryPerson'") != std::string::npos;
            }
        }
    }
    return std::nullopt;
}

std::string LdapPeer::scopeFilter(const char* extra) const {
    std::string filter = "(&(objectClass=inetOrgPerson)";
    const std::string& own = m_settings.filter;
    if (!own.empty()) {
        if (own.front() != '(') filter += '(';
        filter += own;
        if (own.front() != '(') filter += ')';
    }
    if (extra) filter += extra;
    return filter + ")";
}

void LdapPeer::addNotices(PeerChanges& changes) {
    if (m_schema || m_noticeGiven) return;
    m_noticeGiven = true;
    changes.notices.push_back(Notice{
        serverName() + QStringLiteral(" does not know the quillaryPerson schema, so the records' "
                                      "dates are not published there. The server's administrator "
                                      "can load quillary.ldif into it."),
        kCaption, MessageIcon::Information, MessageButtons::Ok});
}

std::optional<PeerFailure> LdapPeer::search(const std::string& base, int scope,
                                            const std::string& filter, bool namesOnly,
                                            void* serverControls, Read& read) {
    if (!m_ld) return PeerFailure{serverName() + QStringLiteral(": not connected")};
    LDAPControl* controls[] = {static_cast<LDAPControl*>(serverControls), nullptr};
    int msgid = 0;
    int rc = ldap_search_ext(m_ld, base.c_str(), scope, filter.c_str(),
                             const_cast<char**>(namesOnly ? kNamesOnly : kEntryAttributes), 0,
                             serverControls ? controls : nullptr, nullptr, nullptr, 0, &msgid);
    if (rc == LDAP_FILTER_ERROR) {
        return PeerFailure{serverName() +
                           QStringLiteral(": the filter %1 is not a valid LDAP filter")
                               .arg(QString::fromStdString(m_settings.filter))};
    }
    if (rc != LDAP_SUCCESS) return failure(rc, QStringLiteral("the search"));
    const bool sync = serverControls != nullptr;
    bool done = false;
    while (!done) {
        timeval wait{kOperationTimeoutSeconds, 0};
        LDAPMessage* raw = nullptr;
        rc = ldap_result(m_ld, msgid, LDAP_MSG_RECEIVED, &wait, &raw);
        Message all(raw);
        if (rc == 0) {
            ldap_abandon_ext(m_ld, msgid, nullptr, nullptr);
            return failure(LDAP_TIMEOUT, QStringLiteral("the search"));
        }
        if (rc < 0) {
            int code = LDAP_SERVER_DOWN;
            ldap_get_option(m_ld, LDAP_OPT_RESULT_CODE, &code);
            return failure(code, QStringLiteral("the search"));
        }
        for (LDAPMessage* m = ldap_first_message(m_ld, all.get()); m;
             m = ldap_next_message(m_ld, m)) {
            const int type = ldap_msgtype(m);
            if (type == LDAP_RES_SEARCH_ENTRY) {
                int state = LDAP_SYNC_ADD;
                if (sync) {
                    LDAPControl** raw = nullptr;
                    ldap_get_entry_controls(m_ld, m, &raw);
                    Controls entryControls(raw);
                    if (LDAPControl* c = ldap_control_find(LDAP_CONTROL_SYNC_STATE, raw, nullptr)) {
                        Ber ber(ber_init(&c->ldctl_value));
                        ber_int_t s = 0;
                        if (ber && ber_scanf(ber.get(), "{e", &s) != LBER_ERROR) state = s;
                    }
                }
                if (state == LDAP_SYNC_PRESENT || state == LDAP_SYNC_DELETE) {
                    read.gone = true;
                    continue;
                }
                ++read.count;
                if (read.collectNames) {
                    char* dn = ldap_get_dn(m_ld, m);
                    const Values created(m_ld, m, "createTimestamp");
                    read.names.emplace_back(
                        nameHash(dn ? dn : ""),
                        created.count() > 0 ? secondOf(stringOf(created[0])) : std::string());
                    ldap_memfree(dn);
                }
                if (namesOnly || !read.keepTexts) continue;
                if (read.entries.size() >= size_t(Book::kCapacity)) {
                    // More than a book holds: counted, not kept.
                    read.keepTexts = false;
                    read.entries.clear();
                    read.entries.shrink_to_fit();
                    continue;
                }
                PeerEntry& entry = read.entries.emplace_back();
                entry.texts.assign(kFieldCount, std::string());
                // The values are read in place from the message, as ldapsearch reads them.
                BerElement* position = nullptr;
                berval dn{};
                if (ldap_get_dn_ber(m_ld, m, &position, &dn) != LDAP_SUCCESS) {
                    read.entries.pop_back();
                    continue;
                }
                entry.key = stringOf(dn);
                std::string_view cn, sn, givenName, csn, modified;
                bool withClass = false;
                berval attribute{};
                BerVarray values = nullptr;
                while (ldap_get_attribute_ber(m_ld, m, position, &attribute, &values) ==
                           LDAP_SUCCESS &&
                       attribute.bv_val) {
                    const std::string_view a(attribute.bv_val, attribute.bv_len);
                    auto is = [&a](const char* name) {
                        return a.size() == std::strlen(name) &&
                               strncasecmp(a.data(), name, a.size()) == 0;
                    };
                    if (values && values[0].bv_val) {
                        const std::string_view first(values[0].bv_val, values[0].bv_len);
                        if (is("cn")) {
                            cn = first;
                        } else if (is("entryCSN")) {
                            csn = first;
                        } else if (is("modifyTimestamp")) {
                            modified = first;
                        } else if (is("objectClass")) {
                            for (BerVarray v = values; v->bv_val && !withClass; ++v) {
                                withClass = v->bv_len == std::strlen(kClass) &&
                                            strncasecmp(v->bv_val, kClass, v->bv_len) == 0;
                            }
                        } else {
                            for (int f = 0; f < kFieldCount; ++f) {
                                if (!is(kFieldAttributes[static_cast<size_t>(f)])) continue;
                                if (f == toIndex(FieldId::FirstName)) givenName = first;
                                if (f == toIndex(FieldId::LastName)) sn = first;
                                bool changed = false;
                                std::string text = ansiOfUtf8(first, &changed);
                                cutToFieldLimit(text, f);
                                entry.transliterated = entry.transliterated || changed;
                                entry.texts[static_cast<size_t>(f)] = std::move(text);
                                break;
                            }
                        }
                    }
                    ber_memfree(values);
                    values = nullptr;
                }
                ber_memfree(values);
                ber_free(position, 0);
                if (modified > read.newestStamp) read.newestStamp = modified;
                if (read.collectNames && csn.find('#') != std::string_view::npos) {
                    read.stamps.emplace_back(nameHash(entry.key + '\n' + std::string(csn)),
                                             secondOf(modified));
                }
                entry.stamp = csn.empty() ? modified : csn;
                if (withClass) m_withClass.insert(entry.key);
                // sn and cn stand in for a missing last name (see the class comment).
                const std::string_view uid = uidOfDn(entry.key);
                if (!sn.empty() && sn == cn && (cn == givenName || (!uid.empty() && cn == uid))) {
                    entry.texts[static_cast<size_t>(toIndex(FieldId::LastName))].clear();
                }
                if (!uid.empty()) {
                    if (const auto it = m_idsByUid.find(std::string(uid)); it != m_idsByUid.end()) {
                        entry.id = it->second;
                    }
                }
            } else if (type == LDAP_RES_INTERMEDIATE) {
                char* oid = nullptr;
                berval* data = nullptr;
                if (ldap_parse_intermediate(m_ld, m, &oid, &data, nullptr, 0) == LDAP_SUCCESS &&
                    oid && std::strcmp(oid, LDAP_SYNC_INFO) == 0 && data) {
                    Ber ber(ber_init(data));
                    ber_len_t length = 0;
                    const ber_tag_t tag = ber ? ber_peek_tag(ber.get(), &length) : LBER_ERROR;
                    if (tag == LDAP_TAG_SYNC_NEW_COOKIE) {
                        berval c{};
                        if (ber_scanf(ber.get(), "m", &c) != LBER_ERROR) read.cookie = stringOf(c);
                    } else if (tag != LDAP_TAG_SYNC_REFRESH_DELETE) {
                        // A present phase, or entries named only by their UUIDs.
                        read.gone = true;
                    }
                }
                ldap_memfree(oid);
                ber_bvfree(data);
            } else if (type == LDAP_RES_SEARCH_RESULT) {
                int code = LDAP_SUCCESS;
                char* text = nullptr;
                LDAPControl** raw = nullptr;
                rc = ldap_parse_result(m_ld, m, &code, nullptr, &text, nullptr, &raw, 0);
                Controls doneControls(raw);
                const QString detail = QString::fromUtf8(text ? text : "");
                ldap_memfree(text);
                if (rc != LDAP_SUCCESS) return failure(rc, QStringLiteral("the search"));
                if (code == LDAP_SYNC_REFRESH_REQUIRED) {
                    read.refreshRequired = true;
                    return std::nullopt;
                }
                if (code == LDAP_SIZELIMIT_EXCEEDED) {
                    return PeerFailure{
                        serverName() +
                        QStringLiteral(": the server's size limit stopped the listing after %1 "
                                       "entries; the part of the directory named holds more")
                            .arg(read.count)};
                }
                if (code != LDAP_SUCCESS) {
                    QString reason = QString::fromUtf8(ldap_err2string(code));
                    if (!detail.isEmpty())
                        reason += QStringLiteral(" (") + detail + QLatin1Char(')');
                    if (code == LDAP_UNAVAILABLE_CRITICAL_EXTENSION && sync) {
                        m_syncOffered = false;
                        read.refreshRequired = true;
                        return std::nullopt;
                    }
                    return PeerFailure{serverName() +
                                       QStringLiteral(": the server refused the "
                                                      "search: ") +
                                       reason};
                }
                if (LDAPControl* c = ldap_control_find(LDAP_CONTROL_SYNC_DONE, raw, nullptr)) {
                    Ber ber(ber_init(&c->ldctl_value));
                    ber_len_t length = 0;
                    if (ber && ber_scanf(ber.get(), "{") != LBER_ERROR) {
                        if (ber_peek_tag(ber.get(), &length) == LBER_OCTETSTRING) {
                            berval cookie{};
                            if (ber_scanf(ber.get(), "m", &cookie) != LBER_ERROR) {
                                read.cookie = stringOf(cookie);
                            }
                        }
                        ber_int_t deletes = 0;
                        if (ber_peek_tag(ber.get(), &length) == LBER_BOOLEAN) {
                            ber_scanf(ber.get(), "b", &deletes);
                        }
                        // A present phase: whatever was not named is gone.
                        if (!deletes) read.gone = true;
                    }
                }
                done = true;
            }
        }
    }
    return std::nullopt;
}

std::variant<PeerChanges, PeerFailure> LdapPeer::fetch(const std::string& cookie) {
    if (!m_ld) return PeerFailure{serverName() + QStringLiteral(": not connected")};
    if (m_syncOffered) {
        if (cookie.starts_with("sync:")) return fetchSync(cookie.substr(5));
        return fetchWhole(true);
    }
    if (cookie.starts_with("time:")) return fetchSince(cookie);
    return fetchWhole(false);
}

// Every entry in scope, with a cookie for the next fetch: the server's sync cookie, or the
// latest modifyTimestamp and the number of entries.
std::variant<PeerChanges, PeerFailure> LdapPeer::fetchWhole(bool sync) {
    Read read;
    read.collectNames = !sync;
    Control control;
    if (sync) {
        control = syncControl({});
        if (!control) return PeerFailure{serverName() + QStringLiteral(": out of memory")};
    }
    if (auto f = search(m_settings.baseDn, LDAP_SCOPE_SUBTREE, scopeFilter(), false, control.get(),
                        read)) {
        return *f;
    }
    if (sync && read.refreshRequired) return fetchWhole(false);  // the sync control was refused
    PeerChanges changes;
    changes.inScope = read.count;
    changes.complete = read.keepTexts;
    if (read.keepTexts) changes.changed = std::move(read.entries);
    changes.cookie = sync ? "sync:" + read.cookie
                          : timeCookie(read.newestStamp.empty() ? std::string("19700101000000Z")
                                                                : read.newestStamp,
                                       read.names, read.stamps);
    addNotices(changes);
    return changes;
}

std::variant<PeerChanges, PeerFailure> LdapPeer::fetchSync(const std::string& serverCookie) {
    Read read;
    Control control = syncControl(serverCookie);
    if (!control) return PeerFailure{serverName() + QStringLiteral(": out of memory")};
    if (auto f = search(m_settings.baseDn, LDAP_SCOPE_SUBTREE, scopeFilter(), false, control.get(),
                        read)) {
        return *f;
    }
    // Entries the server names only by their UUIDs: the scope is read whole.
    if (read.refreshRequired || read.gone || !read.keepTexts) return fetchWhole(m_syncOffered);
    PeerChanges changes;
    changes.changed = std::move(read.entries);
    changes.cookie = "sync:" + (read.cookie.empty() ? serverCookie : read.cookie);
    addNotices(changes);
    return changes;
}

// Without the sync operation: the entries modified since the newest stamp of the last fetch,
// and a listing of the names in scope that shows whether any entry went.
std::variant<PeerChanges, PeerFailure> LdapPeer::fetchSince(const std::string& cookie) {
    std::istringstream in(cookie.substr(5));
    std::string since;
    NameGroups before;
    if (!(in >> since >> before.olderCount >> before.olderSum >> before.edgeCount >>
          before.edgeSum) ||
        since.size() < 14) {
        return fetchWhole(false);
    }
    std::unordered_set<uint64_t> seen;
    for (uint64_t h = 0; in >> h;) seen.insert(h);
    Read changedRead;
    changedRead.collectNames = true;
    const std::string extra = "(modifyTimestamp>=" + escapeFilterValue(since) + ")";
    if (auto f = search(m_settings.baseDn, LDAP_SCOPE_SUBTREE, scopeFilter(extra.c_str()), false,
                        nullptr, changedRead)) {
        return *f;
    }
    Read names;
    names.collectNames = true;
    if (auto f =
            search(m_settings.baseDn, LDAP_SCOPE_SUBTREE, scopeFilter(), true, nullptr, names)) {
        return *f;
    }
    // The entries there at the last fetch are all still there (those made since are newer).
    if (!changedRead.keepTexts || groupsOf(names.names, secondOf(since)) != before) {
        return fetchWhole(false);
    }
    PeerChanges changes;
    changes.inScope = names.count;
    for (PeerEntry& e : changedRead.entries) {
        if (seen.count(nameHash(e.key + '\n' + e.stamp)) == 0)
            changes.changed.push_back(std::move(e));
    }
    changes.cookie =
        timeCookie(std::max(since, changedRead.newestStamp), names.names, changedRead.stamps);
    addNotices(changes);
    return changes;
}

std::optional<PeerEntry> LdapPeer::readEntry(const std::string& dn) {
    Read read;
    auto f = search(dn, LDAP_SCOPE_BASE, "(objectClass=*)", false, nullptr, read);
    if (f || read.entries.empty()) return std::nullopt;
    return std::move(read.entries.front());
}

PeerWrite LdapPeer::writeFailed(int code, const std::string& dn) const {
    PeerWrite w;
    w.outcome = PeerWrite::Outcome::Failed;
    w.failure = failure(code, QStringLiteral("the entry ") + QString::fromStdString(dn));
    return w;
}

// The outcome of a successful add or modify: the entry's name and stamp as the post-read
// control gives them (read afresh where the server sent none).
PeerWrite LdapPeer::written(const std::string& dn, void* result) {
    PeerWrite w;
    w.outcome = PeerWrite::Outcome::Done;
    w.key = dn;
    LDAPControl** raw = nullptr;
    int code = LDAP_SUCCESS;
    ldap_parse_result(m_ld, static_cast<LDAPMessage*>(result), &code, nullptr, nullptr, nullptr,
                      &raw, 0);
    Controls controls(raw);
    std::string csn, modified;
    bool withClass = false;
    if (LDAPControl* c = ldap_control_find(LDAP_CONTROL_POST_READ, raw, nullptr)) {
        Ber ber(ber_init(&c->ldctl_value));
        berval name{};
        if (ber && ber_scanf(ber.get(), "{m{", &name) != LBER_ERROR) {
            w.key = stringOf(name);
            ber_len_t length = 0;
            while (ber_peek_tag(ber.get(), &length) == LBER_SEQUENCE) {
                berval type{};
                BerVarray values = nullptr;
                if (ber_scanf(ber.get(), "{m[W]}", &type, &values) == LBER_ERROR) break;
                const std::string attribute = stringOf(type);
                for (BerVarray v = values; v && v->bv_val; ++v) {
                    if (strcasecmp(attribute.c_str(), "entryCSN") == 0) csn = stringOf(*v);
                    if (strcasecmp(attribute.c_str(), "modifyTimestamp") == 0) {
                        modified = stringOf(*v);
                    }
                    if (strcasecmp(attribute.c_str(), "objectClass") == 0 &&
                        strcasecmp(stringOf(*v).c_str(), kClass) == 0) {
                        withClass = true;
                    }
                }
                ber_bvarray_free(values);
            }
        }
    }
    if (csn.empty() && modified.empty()) {
        if (std::optional<PeerEntry> now = readEntry(dn)) {
            w.key = now->key;
            w.stamp = now->stamp;
        }
        return w;
    }
    w.stamp = csn.empty() ? modified : csn;
    if (withClass) m_withClass.insert(w.key);
    return w;
}

PeerWrite LdapPeer::create(RecordId id, const std::vector<std::string>& texts) {
    if (!m_ld) return writeFailed(LDAP_SERVER_DOWN, entryDn(id));
    const std::string uid = recordUid(id);
    const std::string dn = entryDn(id);
    Modifications mods;
    std::vector<std::string> classes{"top", "person", "organizationalPerson", "inetOrgPerson"};
    if (m_schema) classes.emplace_back(kClass);
    mods.setMany("objectClass", std::move(classes));
    mods.set("uid", uid, LDAP_MOD_ADD);
    setTexts(mods, texts, uid, m_schema);
    Control postRead = postReadControl();
    LDAPControl* controls[] = {postRead.get(), nullptr};
    int msgid = 0;
    int rc = ldap_add_ext(m_ld, dn.c_str(), mods.build(true), controls, nullptr, &msgid);
    if (rc != LDAP_SUCCESS) return writeFailed(rc, dn);
    int code = LDAP_SUCCESS;
    const Message result = awaitResult(m_ld, msgid, code);
    if (code == LDAP_ALREADY_EXISTS) return conflictAt(dn, true);
    if (code != LDAP_SUCCESS) return writeFailed(code, dn);
    return written(dn, result.get());
}

PeerWrite LdapPeer::update(const std::string& key, const std::string& stamp,
                           const std::vector<std::string>& texts) {
    if (!m_ld) return writeFailed(LDAP_SERVER_DOWN, key);
    Modifications mods;
    const std::string uid(uidOfDn(key));
    bool withDate = false;
    if (m_schema) {
        // The date needs the auxiliary class; an entry made elsewhere may lack it.
        if (m_withClass.count(key) == 0 && !textOf(texts, FieldId::EntryDate).empty()) {
            readEntry(key);  // learns whether it carries the class
            if (m_withClass.count(key) == 0) mods.set("objectClass", kClass, LDAP_MOD_ADD);
        }
        withDate = m_withClass.count(key) > 0 || !textOf(texts, FieldId::EntryDate).empty();
    }
    setTexts(mods, texts, uid, withDate);
    // An entry named by one of the book's attributes (cn=..., made elsewhere) keeps its name.
    LDAPDN dn = nullptr;
    if (ldap_str2dn(key.c_str(), &dn, LDAP_DN_FORMAT_LDAPV3) == LDAP_SUCCESS && dn && dn[0]) {
        for (LDAPAVA** ava = dn[0]; *ava; ++ava) {
            if (((*ava)->la_flags & LDAP_AVA_BINARY) != 0) continue;
            mods.keep(std::string_view((*ava)->la_attr.bv_val, (*ava)->la_attr.bv_len),
                      stringOf((*ava)->la_value));
        }
    }
    ldap_dnfree(dn);
    Control assertion = assertionControl(stamp);
    Control postRead = postReadControl();
    LDAPControl* controls[] = {assertion.get(), postRead.get(), nullptr};
    int msgid = 0;
    int rc = ldap_modify_ext(m_ld, key.c_str(), mods.build(false), controls, nullptr, &msgid);
    if (rc != LDAP_SUCCESS) return writeFailed(rc, key);
    int code = LDAP_SUCCESS;
    const Message result = awaitResult(m_ld, msgid, code);
    if (code == LDAP_ASSERTION_FAILED) return conflictAt(key, true);
    if (code == LDAP_NO_SUCH_OBJECT) return conflictAt(key, false);
    if (code != LDAP_SUCCESS) return writeFailed(code, key);
    return written(key, result.get());
}

PeerWrite LdapPeer::remove(const std::string& key, const std::string& stamp) {
    if (!m_ld) return writeFailed(LDAP_SERVER_DOWN, key);
    Control assertion = assertionControl(stamp);
    LDAPControl* controls[] = {assertion.get(), nullptr};
    const int code = ldap_delete_ext_s(m_ld, key.c_str(), controls, nullptr);
    PeerWrite w;
    w.key = key;
    if (code == LDAP_SUCCESS || code == LDAP_NO_SUCH_OBJECT) {
        // Gone either way: a removal run again after an interruption finds nothing to do.
        w.outcome = PeerWrite::Outcome::Done;
        m_withClass.erase(key);
        return w;
    }
    if (code == LDAP_ASSERTION_FAILED) return conflictAt(key, true);
    return writeFailed(code, key);
}

PeerWrite LdapPeer::conflictAt(const std::string& dn, bool readCurrent) {
    PeerWrite w;
    w.outcome = PeerWrite::Outcome::Conflict;
    w.key = dn;
    if (readCurrent) w.current = readEntry(dn);
    if (w.current) w.stamp = w.current->stamp;
    return w;
}

}  // namespace quillary
