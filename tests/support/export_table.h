// Reads the export table of a built library file: the PE export directory of
// a DLL, or the defined global symbols of a shared object's dynamic table.
#pragma once

#include <string>
#include <vector>

struct ExportTable {
    bool ok = false;
    std::string error;
    std::vector<std::string> names;      // sorted
    std::vector<std::string> imports;    // imported DLL names (PE only)
    // Address (RVA or symbol value) of each name, in the order of `names`.
    std::vector<unsigned long long> addresses;
};

ExportTable ReadExportTable(const std::string& path);
