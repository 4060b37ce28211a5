// The wrap of report values with real fonts against the plain route: every piece of the value
// measured anew with the font, the rest of the value at each line start and the growing line
// after each word.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFontInfo>
#include <QPdfWriter>
#include <algorithm>
#include <ostream>
#include <random>

#include "bench/book_generator.h"
#include "reports/report_painting.h"
#include "reports/wrap_to_width.h"

namespace quillary {
namespace {

using Lines = std::vector<std::string>;

size_t hardBreak(std::string_view text, size_t start, int available, const ReportMeasure& m) {
    const int coarseLimit = available - 10 * m.textWidth("W");
    size_t end = start;
    while (end + 10 <= text.size() &&
           m.textWidth(text.substr(start, end + 10 - start)) < coarseLimit) {
        end += 10;
    }
    while (end < text.size() && m.textWidth(text.substr(start, end + 1 - start)) < available) {
        ++end;
    }
    return std::max(end, start + 1);
}

bool isStop(std::string_view text, size_t i) {
    return i == text.size() || text[i] == ' ' || text[i] == '\r';
}

Lines wrappedStepByStep(std::string_view value, int n, const ReportMeasure& m, int pageWidth) {
    std::string text;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\r' || c == '\n') {
            text.append("\r\n");
            if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') ++i;
        } else {
            text.push_back(c == '\t' ? ' ' : c);
        }
    }
    const std::string_view t(text);
    const std::string indent(static_cast<size_t>(std::max(0, n)), ' ');
    const int available = pageWidth - m.textWidth(indent);
    Lines out;
    size_t start = 0;
    while (start < t.size()) {
        const std::string_view rest = t.substr(start);
        const size_t pair = rest.find("\r\n");
        size_t end = 0;
        size_t skip = 0;
        if (m.textWidth(rest) <= available) {
            end = pair == std::string_view::npos ? t.size() : start + pair;
            skip = pair == std::string_view::npos ? 0 : 2;
        } else if (pair != std::string_view::npos &&
                   m.textWidth(rest.substr(0, pair)) < available) {
            end = start + pair;
            skip = 2;
        } else {
            size_t stop = start + 1;
            while (!isStop(t, stop)) ++stop;
            if (stop == t.size() || t[stop] != ' ') {
                end = hardBreak(t, start, available, m);
            } else {
                size_t previous = std::string_view::npos;
                for (;;) {
                    const int width = m.textWidth(t.substr(start, stop - start));
                    if (width > available) {
                        if (previous == std::string_view::npos) {
                            end = hardBreak(t, start, available, m);
                        } else {
                            end = previous + 1;
                            if (m.textWidth(t.substr(start, end - start)) < available / 2) {
                                end = hardBreak(t, start, available, m);
                            }
                        }
                        break;
                    }
                    if (width == available || stop == t.size()) {
                        end = stop;
                        break;
                    }
                    previous = stop;
                    ++stop;
                    while (!isStop(t, stop)) ++stop;
                }
            }
        }
        out.push_back(indent + std::string(t.substr(start, end - start)));
        start = end + skip;
    }
    return out;
}

// The report's own face at its size on a 1200 dpi PDF page, another at a small size, and one
// whose ligatures of three letters are narrower than their pairs make them.
struct FontCase {
    const char* family;
    int pixels;
};
void PrintTo(const FontCase& c, std::ostream* out) { *out << c.family << " " << c.pixels << " px"; }

class WrapRoutes : public ::testing::TestWithParam<FontCase> {
protected:
    void SetUp() override {
        m_device.setResolution(1200);
        m_font = QFont(QString::fromLatin1(GetParam().family));
        m_font.setPixelSize(GetParam().pixels);
        if (QFontInfo(m_font).family() != m_font.family()) {
            const std::string why = std::string(GetParam().family) + " is not installed";
            if (qgetenv("CI") == "true") FAIL() << why;
            GTEST_SKIP() << why;
        }
        m_measure = std::make_unique<DeviceTextMeasure>(m_font, &m_device);
    }
    void expectSameLines(std::string_view value, int n, int pageWidth) {
        Lines lines;
        wrapToWidth(value, n, *m_measure, pageWidth, lines);
        ASSERT_EQ(lines, wrappedStepByStep(value, n, *m_measure, pageWidth))
            << "value \"" << value << "\" indent " << n << " width " << pageWidth;
    }

    QBuffer m_bytes;
    QPdfWriter m_device{&m_bytes};
    QFont m_font;
    std::unique_ptr<DeviceTextMeasure> m_measure;
};

TEST_P(WrapRoutes, TheTableOfValuesBreaksWhereEveryPieceMeasuredAnewBreaksIt) {
    const char* const values[] = {
        "short",
        "AVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAV To. Yo, Wa. Ty. LT\"",
        "office affluent baffled officer waffle stiff fjord flaw efficient",
        "ffffffffffffffffffffffffffffffffffffffffiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii",
        "Sales figures for the second quarter\r\nwere reviewed on 05/03/07.\r\n\r\nSee below.",
        "one\ntwo\rthree\n\rfour\tfive\t\tsix",
        "Caf\xe9 cr\xe8me br\xfbl\xe9\x65 \x93quoted\x94 \x80 100 \x85 na\xefve D\xfcrer \xc6sop",
        "Averyveryverylongwordwithoutanyspacethatcannotfitonasinglelineofthepageatall and more",
        "a b c d e f g h i j k l m n o p q r s t u v w x y z A B C D E F G H I J K L M N O P",
        "   leading spaces and trailing spaces   ",
        "\r\n",
        "W",
    };
    for (const char* value : values) {
        for (const int n : {0, 3, 6}) {
            for (const int width : {900, 2400, 5000, 9600}) expectSameLines(value, n, width);
        }
    }
}

TEST_P(WrapRoutes, GeneratedDescriptionsBreakWhereEveryPieceMeasuredAnewBreaksThem) {
    BookGenerator generator(4242);
    std::mt19937 random(99);
    for (int i = 0; i < 300; ++i) {
        std::vector<std::string> texts = generator.nextTexts();
        texts.resize(kFieldCount);
        const int width = 600 + static_cast<int>(random() % 9000);
        expectSameLines(texts[toIndex(FieldId::Description)], 3, width);
        expectSameLines(texts[toIndex(FieldId::LastName)] + " " + texts[toIndex(FieldId::EMail)], 6,
                        width / 4);
    }
}

// Any byte a record may hold: controls, the soft hyphen, the no-break space, letters of the code
// page, in runs with and without spaces.
TEST_P(WrapRoutes, TextsOfAnyBytesBreakWhereEveryPieceMeasuredAnewBreaksThem) {
    std::mt19937 random(31337);
    for (int i = 0; i < 200; ++i) {
        std::string value(1 + random() % 300, ' ');
        for (char& c : value) {
            c = random() % 4 == 0 ? ' ' : static_cast<char>(1 + random() % 255);
        }
        expectSameLines(value, static_cast<int>(random() % 7),
                        400 + static_cast<int>(random() % 6000));
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, WrapRoutes,
                         ::testing::Values(FontCase{"Liberation Serif", 163},
                                           FontCase{"Liberation Sans", 50},
                                           FontCase{"DejaVu Serif", 163}),
                         [](const auto& info) {
                             std::string name = info.param.family;
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return name;
                         });

}  // namespace
}  // namespace quillary
