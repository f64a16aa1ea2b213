// What zarncm knows of the adapter it loaded.
#pragma once

#include <string>

#include "adapter.h"

namespace zarncm {

// "76 of 78 bound; missing: A, B": the exports zarncm could bind.
std::string ExportsText(const Adapter& adapter);

}  // namespace zarncm
