#pragma once

#include <QImage>
#include <QString>
#include <optional>

namespace quillary {

// Loads a chart file: the file is read whole, passes the bitmap header checks and is then
// decoded by QImage's BMP reader. Nothing when any step fails, including a picture larger than
// QImage allows.
std::optional<QImage> loadChartPicture(const QString& path);

// The largest chart file read at all: no picture within QImage's allocation limit comes from a
// larger file.
qint64 largestChartFile();

}  // namespace quillary
