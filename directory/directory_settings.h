#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <optional>
#include <string>

#include "core/notice.h"
#include "sync_engine.h"

namespace quillary {

namespace directory_file {
// A settings file is a few short lines; anything longer is not one.
constexpr qint64 kMaxFileSize = 64 * 1024;
}  // namespace directory_file

// The directory settings file beside the book at `bookPath`: its name with ".directory" for
// its extension ("DATA.directory"), or ".directory" added where that would be the book itself.
QString directorySettingsPathFor(const QString& bookPath);

// How a book reaches its directory server. No password: that lives in the desktop's secret
// store, never in a file.
struct DirectorySettings {
    QString url;  // ldap://, ldaps://, http:// or https://
    bool startTls = false;
    QString baseDn;
    QString bindDn;
    QString filter;  // the part of the directory the book holds, "(ou=Sales)"
    QString caFile;  // a CA file to verify the server's certificate by, else the system's CAs
    QString user;    // CardDAV
    bool syncAtStart = false;
    bool syncAtExit = false;
    ConflictPolicy conflicts = ConflictPolicy::KeepBoth;

    friend bool operator==(const DirectorySettings&, const DirectorySettings&) = default;

    bool isLdap() const;
    // The URL as messages show it: a password written in it left out.
    QString urlForMessages() const;
    bool isCardDav() const;
    // The server and the part of it the book holds, as the sync state names it: the URL, and
    // for LDAP the base DN and the filter.
    std::string scope() const;
    // Why these settings cannot be written, for the user; empty when they can. A value is one
    // line.
    QString invalidity() const;
};

// The policy a settings file or the command line names: "keep-both", "local", "remote".
std::optional<ConflictPolicy> conflictPolicyNamed(const QString& name);
QString nameOf(ConflictPolicy policy);

// The file's text: "key=value" lines in UTF-8, every setting named.
QByteArray serializeDirectorySettings(const DirectorySettings& settings);
// The settings of the file's text. Lines it does not know (and a key it does not know) are
// passed over, and a setting with a value it cannot read keeps its default; nothing when the
// bytes are not UTF-8 text.
std::optional<DirectorySettings> parseDirectorySettings(QByteArrayView bytes);

// Reads the settings of the book at `bookPath`: the defaults where there is no file. A file
// that cannot be read is kept aside under a name of its own and the defaults are given; the
// message says so.
struct DirectorySettingsRead {
    DirectorySettings settings;
    std::optional<Notice> notice;
};
DirectorySettingsRead readDirectorySettings(const QString& bookPath,
                                            const QDateTime& now = QDateTime::currentDateTime());
// Writes the settings beside the book; false when they could not be written (or are not
// valid: see DirectorySettings::invalidity).
bool writeDirectorySettings(const QString& bookPath, const DirectorySettings& settings);

}  // namespace quillary
