#pragma once

#include <QImage>
#include <QString>
#include <optional>

namespace quillary {

// Loads a chart file: the file is read whole, passes the bitmap header checks and is then
// decoded by QImage's BMP reader. Nothing when any step fails, including a picture larger than
// QImage allows.
std::optional<QImage> loadChartPicture(const QString& path);

// The name of the file the viewer opens with: "chart1.bmp" in the current folder or, where the
// file system tells cases apart and there is none, the first file there whose name is that one
// in other cases ("CHART1.BMP"); "chart1.bmp" when there is neither.
QString openingChartName();

// The largest chart file read at all: no picture within QImage's allocation limit comes from a
// larger file.
qint64 largestChartFile();

}  // namespace quillary
