#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "directory/directory_settings.h"
#include "directory/directory_sync.h"
#include "directory/secret_store.h"
#include "kit/template_dialog.h"

namespace quillary {

class BookDocument;
class Services;

// DIRECTORY_DLG: how the book reaches its directory server (saved beside the book on Close, on
// Test connection and on Sync now), the password (into the desktop's secret store, never shown
// back), Test connection, Sync now with the conflicts it finds settled in CONFLICTS_DLG, and
// the last sync's result.
class DirectoryDialog : public TemplateDialog {
    Q_OBJECT
public:
    // `endRequested` tells whether the session is ending: a sync that comes back then shows
    // nothing more and asks nothing.
    DirectoryDialog(Services& services, BookDocument& document, PeerMaker maker,
                    std::function<bool()> endRequested, QWidget* parent = nullptr);

    // The settings as the fields show them.
    DirectorySettings settings() const;
    QString lastResult() const;

    void done(int result) override;

protected:
    void onCommand(int id) override;

private:
    bool ending() const;
    void showSettings(const DirectorySettings& settings);
    // Writes the settings beside the book, and a password typed into the secret store; false,
    // with the user told why, when the settings could not be written.
    bool saveSettings();
    // The password to sign in with: none needed, typed, kept for the window's life, or from
    // the secret store. Nothing when the user is to type it first (told so).
    std::optional<QString> password(const DirectorySettings& settings);
    void testConnection();
    void syncNow();
    void showResult(const QString& text);
    void browseCaFile();

    Services& m_services;
    BookDocument& m_document;

    PeerMaker m_maker;
    std::function<bool()> m_endRequested;
    SecretStore m_store;
    // A password typed where the secret store could not keep it: used until the window closes.
    std::optional<SecretKey> m_unstoredKey;
    QString m_unstoredPassword;
    bool m_saved = false;
};

}  // namespace quillary
