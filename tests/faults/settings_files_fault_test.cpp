// The options, list and colour files are written at shutdown and their saves stay silent: a
// save that cannot complete on a full disk or beyond the file-size limit must leave every file
// as it was, byte for byte.
#include <QDir>
#include <csignal>
#include <functional>
#include <map>

#include "colours/colour_scheme.h"
#include "core/options.h"
#include "fault_support.h"
#include "lists/category_lists.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using testing::readFile;

// Two versions (0 and 1) of one kind of settings file, with different contents, saved
// the way shutdown saves them.
struct SettingsFiles {
    const char* name;
    QStringList files;
    // Saves version `version` into `dir`; false when the save said it failed (the list files'
    // save says nothing and gives true).
    std::function<bool(const QString& dir, int version)> save;
};

Options optionsVersion(int version) {
    Options options;
    options.setWord(Options::kPortCom3, static_cast<uint16_t>(version + 5));
    options.setPassword(version ? "later" : "first");
    return options;
}

ColorScheme coloursVersion(int version) {
    ColorScheme scheme;
    for (int slot = 0; slot < ColorScheme::kSlotCount; ++slot) {
        scheme.setValue(slot, static_cast<uint32_t>((slot + 3 * version + 1) % kPaletteSize));
    }
    return scheme;
}

CategoryLists listsVersion(int version) {
    CategoryLists lists;
    for (int n = 1; n <= CategoryLists::kListCount; ++n) {
        lists.list(n).addValue(CategoryLists::kUnknown);
        lists.list(n).addValue(version ? "Second version" : "First");
    }
    return lists;
}

const SettingsFiles kOptions{"options", {"quillary.opt"}, [](const QString& dir, int version) {
                                 return saveOptionsFile(optionsVersion(version), dir);
                             }};
const SettingsFiles kLists{
    "lists", {"LIST1.cmb", "LIST2.cmb", "LIST3.cmb"}, [](const QString& dir, int version) {
        listsVersion(version).saveLists(dir);
        return true;
    }};
const SettingsFiles kColours{"colours", {"color.lst"}, [](const QString& dir, int version) {
                                 return saveColorScheme(coloursVersion(version), dir);
                             }};
const SettingsFiles* const kAllFiles[] = {&kOptions, &kLists, &kColours};

using Contents = std::map<QString, QByteArray>;

Contents contentsOf(const SettingsFiles& files, const QString& dir) {
    Contents out;
    for (const QString& name : files.files) out[name] = readFile(QDir(dir).filePath(name));
    return out;
}

// Each kind of file saved in a roomy folder: what a complete save of each version writes.
Contents expectedContents(const SettingsFiles& files, int version, const QString& roomyDir) {
    files.save(roomyDir, version);
    return contentsOf(files, roomyDir);
}

// On the small tmpfs: version 0 saved with room, then version 1 with the disk full (must fail
// and change nothing) and with one page free (must succeed).
std::string sweepFullDisk(const QString& dir, const QString& roomyDir) {
    std::string report;
    for (const SettingsFiles* files : kAllFiles) {
        const Contents first = expectedContents(*files, 0, roomyDir);
        const Contents second = expectedContents(*files, 1, roomyDir);
        for (size_t freePages : {0, 1}) {
            testing::emptyFolder(dir);
            files->save(dir, 0);
            if (contentsOf(*files, dir) != first) {
                report += std::string(files->name) + ": the first version was not saved\n";
                continue;
            }
            if (const std::string error = testing::fillLeaving(dir, freePages); !error.empty()) {
                report += error;
                continue;
            }
            const bool saved = files->save(dir, 1);
            const std::string where =
                std::string(files->name) + ", " + std::to_string(freePages) + " pages free: ";
            if (freePages == 0) {
                if (saved && files != &kLists) report += where + "reported success\n";
                if (contentsOf(*files, dir) != first) report += where + "changed the files\n";
            } else {
                if (!saved) report += where + "failed with room enough\n";
                if (contentsOf(*files, dir) != second) report += where + "did not save\n";
            }
        }
    }
    return report;
}

class SettingsFilesFullDisk : public testing::TempDirTest {};

TEST_F(SettingsFilesFullDisk, SavesOnAFullDiskChangeNothing) {
    ASSERT_TRUE(QDir(dirPath()).mkdir("small"));
    ASSERT_TRUE(QDir(dirPath()).mkdir("roomy"));
    const QString roomy = path("roomy");
    const std::string report = testing::runOnSmallTmpfs(
        path("small"), [&roomy](const QString& dir) { return sweepFullDisk(dir, roomy); });
    if (report.rfind("SKIP: ", 0) == 0) GTEST_SKIP() << report.substr(6);
    EXPECT_EQ(report, "");
}

struct SizeLimitCase {
    const SettingsFiles* files;
    bool ignoreSignal;
};

class SettingsFilesSizeLimit : public testing::TempDirTest,
                               public ::testing::WithParamInterface<SizeLimitCase> {};

TEST_P(SettingsFilesSizeLimit, SavesBeyondTheLimitChangeNothing) {
    const SettingsFiles& files = *GetParam().files;
    const bool ignoreSignal = GetParam().ignoreSignal;
    ASSERT_TRUE(QDir(dirPath()).mkdir("roomy"));
    const Contents second = expectedContents(files, 1, path("roomy"));
    files.save(dirPath(), 0);
    const Contents first = contentsOf(files, dirPath());
    ASSERT_NE(first, second);
    const rlim_t size = static_cast<rlim_t>(second.begin()->second.size());
    for (rlim_t limit : {rlim_t(0), rlim_t(1), size - 1, size}) {
        const int result = testing::runUnderSizeLimit(
            limit, ignoreSignal, [&] { return files.save(dirPath(), 1) ? 0 : 1; });
        if (limit >= size) {
            EXPECT_EQ(result, 0) << "limit " << limit;
            EXPECT_EQ(contentsOf(files, dirPath()), second) << "limit " << limit;
            continue;
        }
        // The list files' save stays silent even to its caller.
        const int failed = &files == &kLists ? 0 : 1;
        EXPECT_EQ(result, ignoreSignal ? failed : 128 + SIGXFSZ) << "limit " << limit;
        EXPECT_EQ(contentsOf(files, dirPath()), first) << "limit " << limit;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsFilesSizeLimit,
    ::testing::Values(SizeLimitCase{&kOptions, true}, SizeLimitCase{&kOptions, false},
                      SizeLimitCase{&kLists, true}, SizeLimitCase{&kLists, false},
                      SizeLimitCase{&kColours, true}, SizeLimitCase{&kColours, false}),
    [](const auto& info) {
        return std::string(info.param.files->name) +
               (info.param.ignoreSignal ? "SignalIgnored" : "SignalDefault");
    });

}  // namespace
}  // namespace quillary
