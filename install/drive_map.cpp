/*
 * Translates between paths on lettered drives and folders of the local file system. A table from
 * letter to folder, filled from the environment or by the caller, serves both directions.
 * localPath walks down from the drive's folder and looks on disk for the existing spelling of each
 * name, while dosPath cuts the drive's folder off a local path, for which driveOf finds the
 * letter.
 */
#include "drive_map.h"

#include <QDir>
#include <QFileInfo>

#include "core/ansi_text.h"

namespace quillary::install {
namespace {

QString cleanFolder(const QString& path) { return QDir::cleanPath(QDir(path).absolutePath()); }

QChar foldChar(QChar c) {
    const char16_t u = c.unicode();
    // Letters outside a-z stay as they are, so an accented small letter differs from its capital.
    return (u >= 'a' && u <= 'z') ? QChar(static_cast<char16_t>(u - 32)) : c;
}

}  // namespace

bool sameNameFolded(const QString& a, const QString& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (foldChar(a[i]) != foldChar(b[i])) return false;
    }
    return true;
}

DriveMap DriveMap::fromEnvironment() {
    std::map<char, QString> folders;
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        const QByteArray name = QByteArray("QUILLARY_DRIVE_") + letter;
        const QString value = qEnvironmentVariable(name.constData());
        if (!value.isEmpty()) {
            folders[letter] = cleanFolder(value);
        } else if (letter == 'C') {
            folders[letter] = cleanFolder(QDir::homePath());
        }
    }
    return DriveMap(std::move(folders));
}

std::optional<QString> DriveMap::folder(char letter) const {
    const auto it = m_folders.find(foldAZ(letter));
    if (it == m_folders.end()) return std::nullopt;
    return it->second;
}

char DriveMap::driveOf(const QString& localPath) const {
    const QString path = cleanFolder(localPath);
    char best = 0;
    qsizetype bestLength = -1;
    for (const auto& [letter, folder] : m_folders) {
        // The added slash makes the match end at a component: /srv/app2 is not inside /srv/app.
        // The root is tested separately, as it would become "//".
        const bool inside = path == folder || folder == QLatin1String("/") ||
                            path.startsWith(folder + QLatin1Char('/'));
        // The longer folder wins. If two drives name the same folder, the earlier letter stays,
        // since the map runs in letter order.
        if (inside && folder.size() > bestLength) {
            best = letter;
            bestLength = folder.size();
        }
    }
    return best;
}

std::optional<QString> DriveMap::localPath(std::string_view dosPath) const {
    if (dosPath.size() < 2 || dosPath[1] != ':') return std::nullopt;
    const std::optional<QString> root = folder(dosPath[0]);
    if (!root) return std::nullopt;
    std::string_view rest = dosPath.substr(2);
    if (rest.empty()) return root;
    // "C:" alone is the drive's folder, but "C:A" without a backslash is refused.
    if (rest.front() != '\\') return std::nullopt;
    rest.remove_prefix(1);
    if (!rest.empty() && rest.back() == '\\') rest.remove_suffix(1);
    QString path = *root;
    bool existing = true;  // below a created name nothing exists yet
    while (!rest.empty()) {
        const size_t cut = rest.find('\\');
        const std::string_view part = rest.substr(0, cut);
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        if (part.empty() || part == "." || part == ".." || part.find('/') != part.npos ||
            part.find('\0') != part.npos) {
            return std::nullopt;
        }
        if (cut != std::string_view::npos && rest.empty()) return std::nullopt;  // "A\\"
        QString name = fromAnsi(part);
        if (existing) {
            const QDir dir(path);
            // The exact spelling goes first, so with both "docs" and "DOCS" on disk the one
            // written is taken. Only when it is absent is the folder searched for a name that
            // differs in case.
            if (!QFileInfo::exists(dir.filePath(name))) {
                existing = false;
                const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden |
                                                          QDir::System | QDir::NoDotAndDotDot);
                for (const QString& e : entries) {
                    if (sameNameFolded(e, name)) {
                        name = e;
                        existing = true;
                        break;
                    }
                }
            }
        }
        // The root already ends in a slash, and a second one is avoided.
        path = (path == QLatin1String("/") ? path : path + QLatin1Char('/')) + name;
    }
    return path;
}

std::string DriveMap::dosPath(char letter, const QString& localPath) const {
    std::string out{foldAZ(letter), ':', '\\'};
    const std::optional<QString> root = folder(letter);
    // An unknown drive gives just its root, such as "X:\", whatever the local path is.
    if (!root) return out;
    // Cut by length alone, so the path must lie in this drive's folder: with /srv/app as X:,
    // /srv/app/a/b leaves /a/b and becomes "X:\a\b\".
    QString rest = cleanFolder(localPath).mid(root->size());
    if (rest.startsWith(QLatin1Char('/'))) rest.remove(0, 1);
    if (!rest.isEmpty()) {
        rest.replace(QLatin1Char('/'), QLatin1Char('\\'));
        out += toAnsi(rest) + '\\';
    }
    return out;
}

}  // namespace quillary::install
