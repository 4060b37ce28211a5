#include "webdav_multistatus.h"

#include <QXmlStreamReader>

namespace quillary {
namespace {

constexpr QStringView kDav = u"DAV:";
constexpr QStringView kCardDav = u"urn:ietf:params:xml:ns:carddav";

// Where an element stands among the ones the reader takes values from.
enum class Role {
    Other,
    Multistatus,
    Response,
    ResponseHref,
    ResponseStatus,
    Propstat,
    PropstatStatus,
    Prop,
    Etag,
    ResourceType,
    Principal,
    HomeSet,
    HrefOfProperty,  // the href inside current-user-principal or addressbook-home-set
    ReportSet,
    AddressData,
    SyncToken,  // the multistatus's own
};

// "HTTP/1.1 404 Not Found" -> 404; 0 when it holds no status.
int statusOf(QStringView line) {
    const QStringView trimmed = line.trimmed();
    const qsizetype space = trimmed.indexOf(u' ');
    if (space < 0) return 0;
    const QStringView rest = trimmed.sliced(space + 1).trimmed();
    const int code = rest.left(3).toInt();
    return code >= 100 && code <= 599 ? code : 0;
}

bool is2xx(int status) { return status >= 200 && status < 300; }

// The properties of one propstat, taken into the response when its status says they hold.
struct Properties {
    int status = 0;
    bool hasStatus = false;
    QByteArray etag;
    bool collection = false, addressBook = false, syncReport = false;
    QString principal, homeSet;
    QByteArray addressData;
    bool hasEtag = false, hasAddressData = false, hasResourceType = false;
};

void takeInto(DavResponse& r, const Properties& p) {
    if (p.hasStatus && !is2xx(p.status)) return;
    if (r.status == 0) r.status = 200;
    if (p.hasEtag) r.etag = p.etag;
    if (p.hasResourceType) {
        r.collection = p.collection;
        r.addressBook = p.addressBook;
    }
    if (!p.principal.isEmpty()) r.principal = p.principal;
    if (!p.homeSet.isEmpty() && r.homeSet.isEmpty()) r.homeSet = p.homeSet;
    r.syncReport = r.syncReport || p.syncReport;
    if (p.hasAddressData) r.addressData = p.addressData;
}

}  // namespace

std::variant<Multistatus, QString> parseMultistatus(QByteArrayView xml) {
    QXmlStreamReader reader(QByteArray::fromRawData(xml.data(), xml.size()));
    Multistatus out;
    std::vector<Role> stack;
    stack.reserve(kMostDavNesting);
    DavResponse response;
    Properties props;
    bool sawRoot = false;
    QString text;  // the text of the element being read, where its value is taken
    auto within = [&stack](Role role) {
        for (Role r : stack) {
            if (r == role) return true;
        }
        return false;
    };
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (stack.size() >= size_t(kMostDavNesting)) {
                return QStringLiteral("the answer nests its elements too deep");
            }
            const QStringView ns = reader.namespaceUri();
            const QStringView name = reader.name();
            const bool dav = ns == kDav;
            const Role parent = stack.empty() ? Role::Other : stack.back();
            Role role = Role::Other;
            if (stack.empty()) {
                if (!dav || name != u"multistatus") {
                    return QStringLiteral("the answer is no WebDAV multistatus");
                }
                role = Role::Multistatus;
                sawRoot = true;
            } else if (parent == Role::Multistatus && dav && name == u"response") {
                if (out.responses.size() >= size_t(kMostDavResponses)) {
                    return QStringLiteral("the answer lists more than %1 entries")
                        .arg(kMostDavResponses);
                }
                role = Role::Response;
                response = DavResponse();
            } else if (parent == Role::Multistatus && dav && name == u"sync-token") {
                role = Role::SyncToken;
            } else if (parent == Role::Response && dav && name == u"href") {
                role = Role::ResponseHref;
            } else if (parent == Role::Response && dav && name == u"status") {
                role = Role::ResponseStatus;
            } else if (parent == Role::Response && dav && name == u"propstat") {
                role = Role::Propstat;
                props = Properties();
            } else if (parent == Role::Propstat && dav && name == u"status") {
                role = Role::PropstatStatus;
            } else if (parent == Role::Propstat && dav && name == u"prop") {
                role = Role::Prop;
            } else if (parent == Role::Prop) {
                if (dav && name == u"getetag") {
                    role = Role::Etag;
                    props.hasEtag = true;
                } else if (dav && name == u"resourcetype") {
                    role = Role::ResourceType;
                    props.hasResourceType = true;
                } else if (dav && name == u"current-user-principal") {
                    role = Role::Principal;
                } else if (ns == kCardDav && name == u"addressbook-home-set") {
                    role = Role::HomeSet;
                } else if (dav && name == u"supported-report-set") {
                    role = Role::ReportSet;
                } else if (ns == kCardDav && name == u"address-data") {
                    role = Role::AddressData;
                    props.hasAddressData = true;
                }
            } else if (parent == Role::ResourceType) {
                props.collection = props.collection || (dav && name == u"collection");
                props.addressBook = props.addressBook || (ns == kCardDav && name == u"addressbook");
            } else if ((parent == Role::Principal || parent == Role::HomeSet) && dav &&
                       name == u"href") {
                role = Role::HrefOfProperty;
            } else if (within(Role::ReportSet) && dav && name == u"sync-collection") {
                props.syncReport = true;
            }
            stack.push_back(role);
            text.clear();
        } else if (token == QXmlStreamReader::Characters) {
            switch (stack.empty() ? Role::Other : stack.back()) {
                case Role::ResponseHref:
                case Role::ResponseStatus:
                case Role::PropstatStatus:
                case Role::Etag:
                case Role::HrefOfProperty:
                case Role::AddressData:
                case Role::SyncToken:
                    text.append(reader.text());
                    break;
                default:
                    break;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const Role role = stack.back();
            stack.pop_back();
            switch (role) {
                case Role::Response:
                    out.responses.push_back(std::move(response));
                    break;
                case Role::ResponseHref:
                    response.href = text.trimmed();
                    break;
                case Role::ResponseStatus:
                    response.status = statusOf(text);
                    break;
                case Role::Propstat:
                    takeInto(response, props);
                    break;
                case Role::PropstatStatus:
                    props.status = statusOf(text);
                    props.hasStatus = true;
                    break;
                case Role::Etag:
                    props.etag = text.trimmed().toUtf8();
                    break;
                case Role::HrefOfProperty: {
                    const Role owner = stack.back();
                    QString& into = owner == Role::Principal ? props.principal : props.homeSet;
                    if (into.isEmpty()) into = text.trimmed();
                    break;
                }
                case Role::AddressData:
                    props.addressData = text.toUtf8();
                    break;
                case Role::SyncToken:
                    out.syncToken = text.trimmed().toUtf8();
                    break;
                default:
                    break;
            }
            text.clear();
        }
    }
    if (reader.hasError()) {
        return QStringLiteral("the answer is not readable XML (line %1: %2)")
            .arg(reader.lineNumber())
            .arg(reader.errorString());
    }
    if (!sawRoot) return QStringLiteral("the answer is no WebDAV multistatus");
    return out;
}

}  // namespace quillary
