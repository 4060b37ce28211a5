#pragma once

#include <memory>

#include "reports/report_printer.h"
#include "reports/system_report_printer.h"

namespace quillary::testing {

// A printer of 600 pixels per inch beside a 96 pixel screen, on which every character of every
// font is 10 pixels wide and lines are 12 apart.
class FakeReportPrinter : public ReportPrinter {
public:
    struct Setup {
        bool canChangeOrientation = true;
        int pageWidth = 1000;
        int pageHeight = 600;
    };
    explicit FakeReportPrinter(Setup setup) : m_setup(setup) {}

    Resolutions resolutions() const override { return {600, 600, 96, 96}; }
    int pageWidth() const override { return m_setup.pageWidth; }
    int pageHeight() const override { return m_setup.pageHeight; }
    bool canChangeOrientation() const override { return m_setup.canChangeOrientation; }
    std::unique_ptr<ReportMeasure> measure(const ReportFont&) const override {
        return std::make_unique<FixedWidthMeasure>(10, 12);
    }
    QString name() const override { return QStringLiteral("Fake"); }
    QString port() const override { return QStringLiteral("nowhere"); }

protected:
    bool applyOrientation(bool) override { return true; }

private:
    Setup m_setup;
};

// A print setup with the run's first settings whose printers are fake ones.
struct FakePrintSetup : PrintSetup {
    explicit FakePrintSetup(FakeReportPrinter::Setup setup = {}) { use(setup); }
    void use(FakeReportPrinter::Setup setup) {
        makePrinter = [setup] { return std::make_unique<FakeReportPrinter>(setup); };
    }
};

}  // namespace quillary::testing
