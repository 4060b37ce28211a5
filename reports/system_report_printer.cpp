#include "system_report_printer.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPrinterInfo>
#include <QScreen>
#include <algorithm>
#include <cstdlib>

#include "core/ansi_text.h"

namespace quillary {

SystemReportPrinter::SystemReportPrinter() {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (!info.isNull()) {
        m_printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        m_name = info.printerName();
        // The port falls back from the location to the description and then to the printer's name.
        m_port = info.location().isEmpty() ? info.description() : info.location();
        if (m_port.isEmpty()) m_port = m_name;
    }
    // This also catches a default printer that was found but is not valid; the name and port set
    // above are then overwritten.
    if (!m_printer || !m_printer->isValid()) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_pdfFile = true;
        m_name = QStringLiteral("PDF file");
        m_port = QStringLiteral("a file you choose");
    }
}

SystemReportPrinter::~SystemReportPrinter() = default;

ReportPrinter::Resolutions SystemReportPrinter::resolutions() const {
    Resolutions r;
    r.printerX = r.printerY = m_printer->resolution();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen, 96 dots per inch are assumed.
    r.screenX = screen ? qRound(screen->logicalDotsPerInchX()) : 96;
    r.screenY = screen ? qRound(screen->logicalDotsPerInchY()) : 96;
    return r;
}

int SystemReportPrinter::pageWidth() const {
    // The printable area inside the margins in device pixels, computed on each call, so it follows
    // a change of orientation. At 600 dots per inch, 8 printable inches are 4800.
    return m_printer->pageLayout().paintRectPixels(m_printer->resolution()).width();
}

int SystemReportPrinter::pageHeight() const {
    return m_printer->pageLayout().paintRectPixels(m_printer->resolution()).height();
}

// Every CUPS queue and the PDF output take either orientation.
bool SystemReportPrinter::canChangeOrientation() const { return m_printer->isValid(); }

std::unique_ptr<ReportMeasure> SystemReportPrinter::measure(const ReportFont& font) const {
    // The measure gets a plain pointer to the device; ownership stays here.
    return std::make_unique<DeviceTextMeasure>(toQFont(font, font.height), m_printer.get());
}

QString SystemReportPrinter::name() const { return m_name; }

QString SystemReportPrinter::port() const { return m_port; }

bool SystemReportPrinter::applyOrientation(bool portrait) {
    return m_printer->setPageOrientation(portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
}

std::unique_ptr<ReportPrinter> newReportPrinter(PrintSetup& setup) {
    std::unique_ptr<ReportPrinter> printer =
        setup.makePrinter ? setup.makePrinter() : std::make_unique<SystemReportPrinter>();
    if (!setup.settings.portrait) printer->setOrientation(false, setup.settings);
    return printer;
}

}  // namespace quillary
