#include "colour_template.h"

#include <algorithm>
#include <span>

#include "core/byte_io.h"
#include "core/named_template_list.h"
#include "core/read_file.h"
#include "core/save_file.h"
#include "core/stored_collection.h"

namespace quillary {
namespace {

constexpr uint16_t kEntryTag = 8995;
constexpr int kMaxStored = kTemplateFileMaxEntries;
constexpr qint64 kMaxFileSize = templateFileMaxSize(68);

bool readEntry(ByteReader& r, ColorTemplate& t) {
    uint16_t tag = 0;
    if (!r.u16(tag) || tag != kEntryTag || !r.text(t.name) || t.name.empty()) return false;
    for (int slot = 0; slot < ColorScheme::kSlotCount; ++slot) {
        uint32_t value = 0;
        if (!r.u32(value)) return false;
        t.values[static_cast<size_t>(slot)] =
            value < kPaletteSize ? value : ColorScheme::defaultValue(slot);
    }
    return true;
}

}  // namespace

std::vector<ColorTemplate> parseColorTemplates(QByteArrayView bytes) {
    std::vector<ColorTemplate> read;
    ByteReader reader(bytes);
    const CollectionReadResult result = readStoredCollection(reader, [&](ByteReader& r) {
        ColorTemplate t;
        if (!readEntry(r, t)) return false;
        read.push_back(std::move(t));
        return true;
    });
    if (!result.complete() || result.header.count < 0) return {};
    return read;
}

QByteArray serializeColorTemplates(const std::vector<ColorTemplate>& templates) {
    const int count = std::min(static_cast<int>(templates.size()), kMaxStored);
    CollectionHeader header;
    header.count = static_cast<int16_t>(count);
    header.limit = static_cast<int16_t>(count);
    header.delta = 1;
    ByteWriter writer;
    const std::span<const ColorTemplate> written(templates.data(), static_cast<size_t>(count));
    writeStoredCollection(writer, header, written, 0, [](ByteWriter& w, const ColorTemplate& t) {
        w.u16(kEntryTag);
        w.text(t.name);
        for (uint32_t value : t.values) w.u32(value);
    });
    return writer.take();
}

std::vector<ColorTemplate> readColorTemplates(const QString& path) {
    const FileContent content = readRegularFile(path, kMaxFileSize, Excess::Fail);
    if (content.status != FileRead::Read) return {};
    return parseColorTemplates(content.bytes);
}

bool writeColorTemplates(const QString& path, const std::vector<ColorTemplate>& templates) {
    return saveFileAtomically(path, serializeColorTemplates(templates));
}

Notice colorTemplateReplaceNotice() {
    return {
        QStringLiteral("Color Template with this name already exists. Do you want to replace it?"),
        QStringLiteral("Question"), MessageIcon::Question, MessageButtons::YesNo};
}

}  // namespace quillary
