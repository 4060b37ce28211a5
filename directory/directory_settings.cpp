#include "directory_settings.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QUrl>

#include "core/data_file.h"
#include "core/read_file.h"
#include "core/save_file.h"

namespace quillary {
namespace {

QString yesNo(bool value) { return value ? QStringLiteral("yes") : QStringLiteral("no"); }

std::optional<bool> boolNamed(const QString& value) {
    if (value == QLatin1String("yes")) return true;
    if (value == QLatin1String("no")) return false;
    return std::nullopt;
}

QString schemeOf(const QString& url) { return QUrl(url).scheme().toLower(); }

}  // namespace

QString directorySettingsPathFor(const QString& bookPath) {
    return besideBookPath(bookPath, QStringLiteral(".directory"));
}

QString DirectorySettings::urlForMessages() const {
    const QUrl parsed(url);
    if (parsed.password().isEmpty()) return url;
    return parsed.toDisplayString(QUrl::RemovePassword);
}

bool DirectorySettings::isLdap() const {
    const QString scheme = schemeOf(url);
    return scheme == QLatin1String("ldap") || scheme == QLatin1String("ldaps");
}

bool DirectorySettings::isCardDav() const {
    const QString scheme = schemeOf(url);
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

std::string DirectorySettings::scope() const {
    QString scope = url;
    if (isLdap()) scope += QLatin1Char('\n') + baseDn + QLatin1Char('\n') + filter;
    return scope.toStdString();
}

QString DirectorySettings::invalidity() const {
    const std::pair<const char*, const QString*> values[] = {
        {"url", &url},       {"base", &baseDn},    {"bind-dn", &bindDn},
        {"filter", &filter}, {"ca-file", &caFile}, {"user", &user}};
    for (const auto& [name, value] : values) {
        for (QChar c : *value) {
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0)) {
                return QStringLiteral("the %1 must be one line").arg(QLatin1String(name));
            }
        }
    }
    // A password written in the address would reach this file, messages and the secret
    // store's key.
    if (!QUrl(url).password().isEmpty()) {
        return QStringLiteral(
            "the url must not hold a password; it is kept in the desktop's secret store");
    }
    return {};
}

std::optional<ConflictPolicy> conflictPolicyNamed(const QString& name) {
    if (name == QLatin1String("keep-both")) return ConflictPolicy::KeepBoth;
    if (name == QLatin1String("local")) return ConflictPolicy::Local;
    if (name == QLatin1String("remote")) return ConflictPolicy::Remote;
    return std::nullopt;
}

QString nameOf(ConflictPolicy policy) {
    switch (policy) {
        case ConflictPolicy::Local:
            return QStringLiteral("local");
        case ConflictPolicy::Remote:
            return QStringLiteral("remote");
        case ConflictPolicy::KeepBoth:
            break;
    }
    return QStringLiteral("keep-both");
}

QByteArray serializeDirectorySettings(const DirectorySettings& s) {
    QString text = QStringLiteral(
        "# Directory settings of the book; the password is kept in the "
        "desktop's secret store.\n");
    const auto line = [&text](const char* key, const QString& value) {
        text += QLatin1String(key) + QLatin1Char('=') + value + QLatin1Char('\n');
    };
    line("url", s.url);
    line("starttls", yesNo(s.startTls));
    line("base", s.baseDn);
    line("bind-dn", s.bindDn);
    line("filter", s.filter);
    line("ca-file", s.caFile);
    line("user", s.user);
    line("sync-at-start", yesNo(s.syncAtStart));
    line("sync-at-exit", yesNo(s.syncAtExit));
    line("conflicts", nameOf(s.conflicts));
    return text.toUtf8();
}

std::optional<DirectorySettings> parseDirectorySettings(QByteArrayView bytes) {
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decode(bytes);
    if (decode.hasError()) return std::nullopt;
    DirectorySettings s;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (line.startsWith(QLatin1Char('#')) || equals < 0) continue;
        const QStringView key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).toString();
        if (key == QLatin1String("url")) {
            s.url = value;
        } else if (key == QLatin1String("starttls")) {
            s.startTls = boolNamed(value).value_or(s.startTls);
        } else if (key == QLatin1String("base")) {
            s.baseDn = value;
        } else if (key == QLatin1String("bind-dn")) {
            s.bindDn = value;
        } else if (key == QLatin1String("filter")) {
            s.filter = value;
        } else if (key == QLatin1String("ca-file")) {
            s.caFile = value;
        } else if (key == QLatin1String("user")) {
            s.user = value;
        } else if (key == QLatin1String("sync-at-start")) {
            s.syncAtStart = boolNamed(value).value_or(s.syncAtStart);
        } else if (key == QLatin1String("sync-at-exit")) {
            s.syncAtExit = boolNamed(value).value_or(s.syncAtExit);
        } else if (key == QLatin1String("conflicts")) {
            s.conflicts = conflictPolicyNamed(value).value_or(s.conflicts);
        }
    }
    return s;
}

DirectorySettingsRead readDirectorySettings(const QString& bookPath, const QDateTime& now) {
    const QString path = directorySettingsPathFor(bookPath);
    const FileContent file = readRegularFile(path, directory_file::kMaxFileSize, Excess::Fail);
    if (file.status == FileRead::NotOpened && !QFileInfo(path).isFile()) return {};
    std::optional<DirectorySettings> settings;
    if (file.status == FileRead::Read) settings = parseDirectorySettings(file.bytes);
    if (settings) return {std::move(*settings), std::nullopt};
    const QString copy = keepRefusedFile(path, now);
    QString text = QStringLiteral("The directory settings file ") + QFileInfo(path).fileName() +
                   QStringLiteral(" could not be read");
    if (!copy.isEmpty()) text += QStringLiteral("; it is kept as ") + QFileInfo(copy).fileName();
    text += QStringLiteral(". The settings start empty.");
    return {{}, Notice{text, QStringLiteral("WARNING"), MessageIcon::Exclamation}};
}

bool writeDirectorySettings(const QString& bookPath, const DirectorySettings& settings) {
    if (!settings.invalidity().isEmpty()) return false;
    return saveFileAtomically(directorySettingsPathFor(bookPath),
                              serializeDirectorySettings(settings));
}

}  // namespace quillary
