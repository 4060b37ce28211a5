#include "record_uid.h"

#include <QUuid>

#include "core/ansi_text.h"

namespace quillary {
namespace {

// The namespace of the program's name-based UUIDs.
const QUuid kUidNamespace(QStringLiteral("{6f1c2a4e-93b7-4d6a-8e25-0c8f3b9d7a51}"));

}  // namespace

UidMaker::UidMaker() : m_namespace(kUidNamespace.toRfc4122()) {}

std::string_view UidMaker::uidOf(std::string_view name) {
    m_hash.reset();
    m_hash.addData(m_namespace);
    m_hash.addData(QByteArrayView(name.data(), static_cast<qsizetype>(name.size())));
    const QByteArrayView sha1 = m_hash.resultView();
    static constexpr char kHex[] = "0123456789abcdef";
    size_t at = 0;
    for (int i = 0; i < 16; ++i) {
        auto b = static_cast<unsigned char>(sha1[i]);
        if (i == 6) b = static_cast<unsigned char>((b & 0x0F) | 0x50);
        if (i == 8) b = static_cast<unsigned char>((b & 0x3F) | 0x80);
        if (i == 4 || i == 6 || i == 8 || i == 10) m_text[at++] = '-';
        m_text[at++] = kHex[b >> 4];
        m_text[at++] = kHex[b & 0x0F];
    }
    return std::string_view(m_text.data(), m_text.size());
}

std::string_view UidMaker::uidOf(RecordId id) {
    m_name.assign("id:");
    m_name += std::to_string(id);
    return uidOf(std::string_view(m_name));
}

std::string recordUid(RecordId id) {
    UidMaker maker;
    return std::string(maker.uidOf(id));
}

std::string uidOfCard(std::string_view value) {
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
        value.remove_prefix(1);
    }
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    constexpr std::string_view kUrn = "urn:uuid:";
    if (value.size() >= kUrn.size() && equalsFoldedAZ(value.substr(0, kUrn.size()), kUrn)) {
        value.remove_prefix(kUrn.size());
    }
    if (value.size() != 36) return {};
    std::string uid(value);
    for (size_t i = 0; i < uid.size(); ++i) {
        char& c = uid[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return {};
            continue;
        }
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return {};
    }
    return uid;
}

}  // namespace quillary
