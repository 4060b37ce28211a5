#pragma once

#include <string>
#include <string_view>

namespace quillary {

// A UTF-8 value as it goes into a distinguished name (RFC 4514): the characters that would end
// or change the name escaped, so the name holds exactly the value.
std::string escapeDnValue(std::string_view value);

// A UTF-8 value as it goes into a search filter (RFC 4515): "*", "(", ")", "\" and NUL as
// \XX, so the filter matches exactly the value and nothing else.
std::string escapeFilterValue(std::string_view value);

}  // namespace quillary
