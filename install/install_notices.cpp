#include "install_notices.h"

#include "core/ansi_text.h"

namespace quillary::install {

Notice alreadyRunningNotice() {
    return {QStringLiteral("Install Program is already running."), QStringLiteral("INFO"),
            MessageIcon::Information};
}

Notice corruptedListNotice() {
    return {QStringLiteral("Corrupted or missing file!"), QStringLiteral("ERROR"),
            MessageIcon::Stop};
}

Notice leavesFolderNotice(std::string_view name) {
    // Control characters of a name are shown as "?", so a line break cannot fake another line.
    QString shown = fromAnsi(name);
    for (QChar& c : shown) {
        // Everything below the space is replaced, so "A\rB" is shown as "A?B".
        if (c.unicode() < 0x20) c = QLatin1Char('?');
    }
    return {QStringLiteral("Refused to install \"") + shown +
                QStringLiteral("\": the name would lead outside the installation folders."),
            QStringLiteral("ERROR"), MessageIcon::Stop};
}

Notice invalidDriveNotice() {
    return {QStringLiteral("Invalid disk drive letter!"), QStringLiteral("INFO"),
            MessageIcon::Stop};
}

Notice notEnoughSpaceNotice() {
    return {QStringLiteral("Not enough space on the hard disk! "), QStringLiteral("ERROR"),
            MessageIcon::Stop};
}

// The form shown is the one checkDirectoryName demands. The final backslash may be left out when
// typing, since confirm adds it before the check.
Notice invalidDirectoryNotice() {
    return {QStringLiteral("Invalid directory name! Please use the following format: C:\\MYDIR\\"),
            QStringLiteral("ERROR"), MessageIcon::Stop};
}

// The text names both buttons, so it must stay in step with OkCancel. Any answer but OK lets the
// user choose again.
Notice directoryExistsNotice() {
    return {QStringLiteral("Directory that you have specified already exists.\rPress CANCEL button "
                           "to specify the different directory.\rPress OK button to continue "
                           "installation (your data WILL NOT BE overwritten)."),
            QStringLiteral("INFO"), MessageIcon::Information, MessageButtons::OkCancel};
}

Notice cannotCreateDirectoryNotice() {
    return {QStringLiteral("Could not create the directory!"), QStringLiteral("ERROR"),
            MessageIcon::Stop};
}

Notice installedNotice(std::string_view group) {
    return {QStringLiteral("The application installed on your hard disk! Open Program Manager and "
                           "double-click on the program icon in the ") +
                fromAnsi(group) + QStringLiteral(" Group."),
            QStringLiteral("INFORMATION"), MessageIcon::Exclamation};
}

// Follows every rejected installation dialog, including one the user left with Exit.
Notice installationFailedNotice() {
    return {QStringLiteral("Installation failed! Aborting the Installation program."),
            QStringLiteral("INFO"), MessageIcon::Stop};
}

Notice programManagerNotice() {
    return {QStringLiteral("Could not install the application into the Program Manager! Try to "
                           "do it manually (File/New in Program Manager)."),
            QStringLiteral("WARNING"), MessageIcon::Information};
}

Notice nothingCopiedNotice(const std::vector<std::string>& files) {
    QString text = QStringLiteral(
        "The application could not be installed: none of its files could be copied:");
    for (const std::string& f : files) text += QStringLiteral("\r") + fromAnsi(f);
    text += QStringLiteral("\rRun the Installer again.");
    return {text, QStringLiteral("ERROR"), MessageIcon::Stop};
}

Notice incompleteNotice(std::string_view group, const std::vector<std::string>& files) {
    QString text = QStringLiteral(
        "The application was installed on your hard disk, but these "
        "files could not be copied:");
    // The break goes before each entry, which puts the first one on a line below the introduction.
    for (const std::string& f : files) text += QStringLiteral("\r") + fromAnsi(f);
    text += QStringLiteral(
                "\rRun the Installer again, or copy them by hand. The program icon is "
                "in the ") +
            fromAnsi(group) + QStringLiteral(" Group.");
    return {text, QStringLiteral("WARNING"), MessageIcon::Exclamation};
}

}  // namespace quillary::install
