#include "command_line.h"

#include <QDir>
#include <QFileInfo>

namespace quillary {
namespace {

// Converted with fromLatin1(), so the text has to stay within Latin-1. An option added here needs
// its branch in parseCommandLine() too.
const char* kUsage =
    "Usage: quillary [--folder DIR | --data-folder]\n"
    "Keeps a book of staff records. Every file it reads and writes is in one folder:\n"
    "the current folder unless an option names another.\n"
    "\n"
    "  --folder DIR     work in the folder DIR, which must exist\n"
    "  --data-folder    work in the user's data folder, $XDG_DATA_HOME/quillary\n"
    "                   (by default ~/.local/share/quillary), creating it\n"
    "  -h, --help       print this help and end\n"
    "  -v, --version    print the version and end\n";

CommandLine error(const QString& what) {
    CommandLine line;
    line.action = CommandLine::Action::Error;
    // What was wrong, then the usage, as the help prints it.
    line.text = QStringLiteral("quillary: %1\n").arg(what) + QString::fromLatin1(kUsage);
    return line;
}

}  // namespace

QStringList withoutToolkitOptions(const QStringList& arguments) {
    // The options Qt's application objects and its X11 and Wayland platforms read, as Qt 6
    // documents them; each also with two leading dashes and, where it takes a value, as
    // -option=value.
    static const QStringList withValue = {
        QStringLiteral("platform"),
        QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"),
        QStringLiteral("plugin"),
        QStringLiteral("qwindowgeometry"),
        QStringLiteral("geometry"),
        QStringLiteral("qwindowtitle"),
        QStringLiteral("title"),
        QStringLiteral("qwindowicon"),
        QStringLiteral("icon"),
        QStringLiteral("session"),
        QStringLiteral("style"),
        QStringLiteral("stylesheet"),
        QStringLiteral("display"),
        QStringLiteral("name"),
        QStringLiteral("visual"),
    };
    static const QStringList alone = {
        QStringLiteral("reverse"), QStringLiteral("testability"), QStringLiteral("widgetcount"),
        QStringLiteral("nograb"),  QStringLiteral("dograb"),      QStringLiteral("sync"),
    };
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        QString option = a.startsWith(QLatin1String("--")) ? a.mid(2)
                         : a.startsWith(QLatin1Char('-'))  ? a.mid(1)
                                                           : QString();
        if (option.isEmpty()) {
            kept.append(a);
            continue;
        }
        const qsizetype equals = option.indexOf(QLatin1Char('='));
        const QString word = equals >= 0 ? option.left(equals) : option;
        if (withValue.contains(word)) {
            if (equals < 0) ++i;  // the value follows
            continue;
        }
        if (equals < 0 && alone.contains(word)) continue;
        if (word == QLatin1String("qmljsdebugger") && equals >= 0) continue;
        kept.append(a);
    }
    return kept;
}

// The first deciding argument wins: "--data-folder --help" gives the help and drops the folder
// choice.
CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine line;
    bool folderGiven = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            CommandLine help;
            help.action = CommandLine::Action::Help;
            help.text = QString::fromLatin1(kUsage);
            return help;
        }
        if (a == QLatin1String("-v") || a == QLatin1String("--version")) {
            CommandLine version;
            version.action = CommandLine::Action::Version;
            version.text = QStringLiteral("quillary %1\n").arg(QStringLiteral(QUILLARY_VERSION));
            return version;
        }
        if (a == QLatin1String("--data-folder")) {
            line.dataFolder = true;
        } else if (a == QLatin1String("--folder") || a.startsWith(QLatin1String("--folder="))) {
            QString value;
            if (a == QLatin1String("--folder")) {
                if (i + 1 >= arguments.size())
                    return error(QStringLiteral("--folder needs a folder"));
                // Steps over the value, which the loop would otherwise report as an unexpected
                // argument.
                value = arguments[++i];
            } else {
                // Skips the nine characters of "--folder=", so "--folder=/srv/staff" leaves
                // "/srv/staff".
                value = a.mid(9);
            }
            // An empty value must not pass, because workFolder() reads an empty folder as the
            // option not being given.
            if (value.isEmpty()) return error(QStringLiteral("--folder needs a folder"));
            if (folderGiven) return error(QStringLiteral("--folder is given twice"));
            folderGiven = true;
            line.folder = value;
        } else if (a.startsWith(QLatin1Char('-'))) {
            return error(QStringLiteral("unknown option '%1'").arg(a));
        } else {
            return error(QStringLiteral("unexpected argument '%1'").arg(a));
        }
    }
    // Checked after the loop, so the order of the two options makes no difference.
    if (folderGiven && line.dataFolder) {
        return error(QStringLiteral("--folder and --data-folder cannot be used together"));
    }
    return line;
}

WorkFolder workFolder(const CommandLine& line, const QString& currentFolder,
                      const QString& xdgDataHome, const QString& home) {
    if (!line.folder.isEmpty()) {
        // A relative folder is resolved against the current one: "staff" in /home/u becomes
        // /home/u/staff. An absolute one is left as it is.
        const QFileInfo info(QDir(currentFolder).absoluteFilePath(line.folder));
        if (!info.exists())
            return {{},
                    QStringLiteral("quillary: the folder %1 does not exist\n").arg(line.folder)};
        if (!info.isDir())
            return {{}, QStringLiteral("quillary: %1 is not a folder\n").arg(line.folder)};
        return {info.absoluteFilePath(), {}};
    }
    if (!line.dataFolder) return {currentFolder, {}};
    // A relative $XDG_DATA_HOME is invalid and ignored.
    const QString base = QDir::isAbsolutePath(xdgDataHome)
                             ? xdgDataHome
                             : QDir(home).filePath(QStringLiteral(".local/share"));
    const QString path = QDir::cleanPath(QDir(base).filePath(QStringLiteral("quillary")));
    // The book is personal: a new folder is the user's alone (mode 0700, as XDG asks).
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // A folder that is already there keeps its permissions. The parents are made separately with
    // default permissions, since the restricted mode is meant for the last level alone.
    if (!QFileInfo(path).isDir()) {
        QDir().mkpath(base);
        QDir().mkdir(path, ownerOnly);
    }
    // The results of the two calls above are not looked at; this test decides. It also covers a
    // plain file standing at the path, and a folder another process made in the meantime.
    if (!QFileInfo(path).isDir()) {
        return {{}, QStringLiteral("quillary: the data folder %1 cannot be made\n").arg(path)};
    }
    return {path, {}};
}

}  // namespace quillary
