#include "exchange_format.h"

namespace quillary {

const ExchangeFormat& formatForPath(const QString&) { return delimitedTextFormat(); }

}  // namespace quillary
