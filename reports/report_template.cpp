#include "report_template.h"

#include <algorithm>
#include <span>

#include "core/byte_io.h"
#include "core/read_file.h"
#include "core/save_file.h"
#include "core/stored_collection.h"

namespace quillary {
namespace {

constexpr uint16_t kEntryTag = 8990;
constexpr int kMaxStored = kTemplateFileMaxEntries;
constexpr qint64 kMaxFileSize = templateFileMaxSize(90);

// The order of the reads is the file layout and must match writeFont: five 16-bit numbers, eight
// single bytes, then 32 bytes of face name, 50 bytes in all. The chain stops at the first read
// that fails. A face stored as "Arial" and zeros is cut at the first zero, position 5.
bool readFont(ByteReader& r, ReportFont& font) {
    std::string face;
    if (!r.i16(font.height) || !r.i16(font.width) || !r.i16(font.escapement) ||
        !r.i16(font.orientation) || !r.i16(font.weight) || !r.u8(font.italic) ||
        !r.u8(font.underline) || !r.u8(font.strikeOut) || !r.u8(font.charSet) ||
        !r.u8(font.outPrecision) || !r.u8(font.clipPrecision) || !r.u8(font.quality) ||
        !r.u8(font.pitchAndFamily) || !r.bytes(ReportFont::kFaceSize, face)) {
        return false;
    }
    // Zero-terminated in 32 bytes: a face without its terminator keeps the 31 bytes it can hold.
    font.faceName = face.substr(0, std::min(face.find('\0'), size_t(ReportFont::kFaceSize - 1)));
    return true;
}

void writeFont(ByteWriter& w, const ReportFont& font) {
    w.i16(font.height);
    w.i16(font.width);
    w.i16(font.escapement);
    w.i16(font.orientation);
    w.i16(font.weight);
    for (uint8_t b : {font.italic, font.underline, font.strikeOut, font.charSet, font.outPrecision,
                      font.clipPrecision, font.quality, font.pitchAndFamily}) {
        w.u8(b);
    }
    // Zero-terminated: a longer face name keeps its first 31 bytes.
    std::string face = font.faceName.substr(0, ReportFont::kFaceSize - 1);
    // Padding with zeros gives the face its fixed 32 bytes, at least one of them a terminator.
    face.resize(ReportFont::kFaceSize, '\0');
    w.bytes(face);
}

// Reads one entry in the order serializeReportTemplates writes it. On failure the template may be
// half filled, so the caller must drop it.
bool readEntry(ByteReader& r, ReportTemplate& t) {
    uint16_t tag = 0;
    if (!r.u16(tag) || tag != kEntryTag || !r.text(t.name) || t.name.empty()) return false;
    for (bool& flag : t.options.flags) {
        int16_t value = 0;
        if (!r.i16(value)) return false;
        // Any value but zero counts as set; a stored 2 reads as true and is written back as 1.
        flag = value != 0;
    }
    return r.i16(t.group) && r.i16(t.order) && readFont(r, t.font);
}

}  // namespace

ReportTemplateList parseReportTemplates(QByteArrayView bytes) {
    // Entries are gathered here first, so that a file that breaks off at its last entry gives an
    // empty list and not a partial one.
    std::vector<ReportTemplate> read;
    ByteReader reader(bytes);
    const CollectionReadResult result = readStoredCollection(reader, [&](ByteReader& r) {
        ReportTemplate t;
        if (!readEntry(r, t)) return false;
        read.push_back(std::move(t));
        return true;
    });
    ReportTemplateList list;
    if (!result.headerRead || !result.itemsComplete) return list;
    // Keep the first of two entries with the same name.
    for (ReportTemplate& t : read) {
        if (list.find(t.name) < 0) list.insert(std::move(t));
    }
    return list;
}

QByteArray serializeReportTemplates(const ReportTemplateList& list) {
    // The header holds the count in 16 signed bits, where 32,768 would turn negative. Entries past
    // 32,767 are not written.
    const int count = std::min(list.size(), kMaxStored);
    CollectionHeader header;
    header.count = static_cast<int16_t>(count);
    header.limit = static_cast<int16_t>(count);
    header.delta = 1;
    ByteWriter writer;
    // The span ends at the capped count, so the header and the entries that follow it agree.
    const std::span<const ReportTemplate> written(list.items().data(), static_cast<size_t>(count));
    // Any change to this order needs the same change in readEntry, and files already saved would
    // no longer parse.
    writeStoredCollection(writer, header, written, 0, [](ByteWriter& w, const ReportTemplate& t) {
        w.u16(kEntryTag);
        w.text(t.name);
        for (bool flag : t.options.flags) w.i16(flag ? 1 : 0);
        w.i16(t.group);
        w.i16(t.order);
        writeFont(w, t.font);
    });
    return writer.take();
}

ReportTemplateList readReportTemplates(const QString& path) {
    const FileContent content = readRegularFile(path, kMaxFileSize, Excess::Fail);
    if (content.status != FileRead::Read) return {};
    return parseReportTemplates(content.bytes);
}

bool writeReportTemplates(const QString& path, const ReportTemplateList& list) {
    return saveFileAtomically(path, serializeReportTemplates(list));
}

TemplateListNotices reportTemplateNotices() {
    return templateListNotices(
        {QStringLiteral("Report with this name already exists. Do you want to replace it?"),
         QStringLiteral("Question"), MessageIcon::Question, MessageButtons::YesNo});
}

TemplateFile<ReportTemplate> reportTemplateFile(const QString& path) {
    return {path, &readReportTemplates, &writeReportTemplates, reportTemplateNotices()};
}

}  // namespace quillary
