#pragma once

#include <QString>
#include <functional>

#include "book_read_ahead.h"
#include "colours/colour_scheme.h"
#include "core/options.h"
#include "dialer/modem_dialer.h"
#include "dialer/qt_serial_line.h"
#include "directory/directory_sync.h"
#include "directory/sync_peers.h"
#include "document/book_document.h"
#include "kit/services.h"
#include "pages/search.h"
#include "reports/report_printer.h"

namespace quillary {

// What lives for the whole run: the open book and, beside it, settings and shared state that the
// windows read and change. The application creates it before any window and writes it out at
// shutdown.
struct AppContext {
    explicit AppContext(Services& runServices) : services(runServices) {}

    // How every window of the run reaches the user.
    Services& services;

    QString workingDirectory;
    Options options;
    ColorScheme colours;
    SearchState search;
    PrintSetup printing;
    BookDocument document;
    // The modem line for the run: every call dialog dials on it.
    ModemDialer dialer{std::make_unique<QtSerialLine>()};
    // The book's file as read while the window was made, when start-up began reading it.
    BookReading* bookReading = nullptr;
    // Whether the session is to end, asked during long work (an import) that would otherwise
    // hold up the end; safe to ask from anywhere.
    std::function<bool()> endRequested;
    // Makes the peer a sync of the book speaks to; when empty, the program's own peers.
    PeerMaker peerMaker;

    PeerMaker peers() {
        if (peerMaker) return peerMaker;
        return [this](const DirectorySettings& s, const QString& password)
                   -> std::variant<std::unique_ptr<SyncPeer>, PeerFailure> {
            PeerMade made = makeSyncPeer(s, password, options.dateFormat(), endRequested);
            if (!made.peer) return PeerFailure{made.failure};
            return std::move(made.peer);
        };
    }
};

}  // namespace quillary
