// UTF-8 / UTF-16 conversions of the support library's Linux side.
#pragma once

#include <string>

#include "zarnwimax.h"

namespace zarnlib {

std::u16string ToUtf16(const std::string& text);

}  // namespace zarnlib
