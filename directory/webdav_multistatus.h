#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <variant>
#include <vector>

namespace quillary {

// One <response> of a WebDAV multistatus answer, with the properties the address book's sync
// asks for. Only properties of a propstat whose status is 2xx are taken.
struct DavResponse {
    QString href;     // as the server wrote it (a path or a whole URL, percent-encoded)
    int status = 0;   // the response's own status, else 200 when a propstat had a 2xx one
    QByteArray etag;  // getetag, quotes and all
    bool collection = false;
    bool addressBook = false;
    QString principal;        // current-user-principal's href
    QString homeSet;          // the first href of addressbook-home-set
    bool syncReport = false;  // supported-report-set offers sync-collection
    QByteArray addressData;   // the card, in UTF-8
};

struct Multistatus {
    std::vector<DavResponse> responses;
    QByteArray syncToken;  // the multistatus's own sync-token (a sync-collection report's)
};

// Answers are read within bounds whatever they hold: elements nest at most this deep, and at most
// this many responses are taken (far more than any address book a book can hold).
inline constexpr int kMostDavNesting = 40;
inline constexpr int kMostDavResponses = 200000;

// Reads a multistatus answer; the reason in plain words when it is none or cannot be read.
std::variant<Multistatus, QString> parseMultistatus(QByteArrayView xml);

}  // namespace quillary
