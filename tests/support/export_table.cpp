/*
 * Loads a whole library file into memory and picks a parser by its leading bytes, so a DLL can be
 * inspected on Linux and a shared object on Windows without loading either. Both parsers read
 * fields at fixed offsets through ReadAt, collect names and addresses as parallel lists, and
 * finish with SortTogether, which keeps each address beside its name. Import names are gathered
 * for PE files only and stay in file order.
 */
#include "export_table.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Copies a value out in the host's byte order, at any alignment. On failure `out` is left alone,
// so callers that ignore the result rely on having set it to zero first. Comparing the remaining
// length, rather than offset plus size, keeps a huge offset from wrapping past the check.
template <typename T>
bool ReadAt(const std::vector<uint8_t>& data, size_t offset, T& out) {
    if (offset > data.size() || data.size() - offset < sizeof(T)) return false;
    std::memcpy(&out, data.data() + offset, sizeof(T));
    return true;
}

// Ends at the zero byte or at the end of the data; an offset outside the data gives an empty
// string.
std::string StringAt(const std::vector<uint8_t>& data, size_t offset) {
    std::string out;
    while (offset < data.size() && data[offset]) out += static_cast<char>(data[offset++]);
    return out;
}

// Sorts indices instead of the names, then rebuilds both lists from them: names b, a give the
// order 1, 0, and the addresses follow the same order.
void SortTogether(ExportTable& table) {
    std::vector<size_t> order(table.names.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return table.names[a] < table.names[b]; });
    std::vector<std::string> names;
    std::vector<unsigned long long> addresses;
    for (size_t i : order) {
        names.push_back(table.names[i]);
        addresses.push_back(table.addresses[i]);
    }
    table.names = names;
    table.addresses = addresses;
}

ExportTable ReadPe(const std::vector<uint8_t>& data) {
    ExportTable table;
    uint32_t peOffset = 0;
    ReadAt(data, 0x3C, peOffset);
    uint16_t sections = 0, optionalSize = 0, magic = 0;
    // Offsets count from the 4-byte PE signature: the section count lies 2 bytes into the file
    // header behind it, and the optional header starts after that header's 20 bytes, at 24.
    if (!ReadAt(data, peOffset + 6, sections) || !ReadAt(data, peOffset + 20, optionalSize) ||
        !ReadAt(data, peOffset + 24, magic)) {
        table.error = "truncated PE header";
        return table;
    }
    size_t optional = peOffset + 24;
    // 0x20B marks PE32+, whose wider fields push the data directories from byte 96 to 112. Entries
    // are 8 bytes each, exports first and imports second.
    size_t directories = optional + (magic == 0x20B ? 112 : 96);
    uint32_t exportRva = 0, importRva = 0;
    ReadAt(data, directories, exportRva);
    ReadAt(data, directories + 8, importRva);
    size_t sectionTable = optional + optionalSize;
    // Turns an address in the loaded image into a file offset. With a section at address 0x1000
    // stored at 0x400, RVA 0x1234 becomes 0x634. An address in no section gives the largest
    // size_t, for which StringAt returns an empty string.
    auto toOffset = [&](uint32_t rva) -> size_t {
        for (uint16_t i = 0; i < sections; ++i) {
            size_t s = sectionTable + 40u * i;
            uint32_t virtualSize = 0, virtualAddress = 0, rawSize = 0, rawPointer = 0;
            ReadAt(data, s + 8, virtualSize);
            ReadAt(data, s + 12, virtualAddress);
            ReadAt(data, s + 16, rawSize);
            ReadAt(data, s + 20, rawPointer);
            uint32_t size = std::max(virtualSize, rawSize);
            if (rva >= virtualAddress && rva < virtualAddress + size) return rawPointer + (rva - virtualAddress);
        }
        return static_cast<size_t>(-1);
    };
    if (exportRva) {
        size_t dir = toOffset(exportRva);
        uint32_t count = 0, functionsRva = 0, namesRva = 0, ordinalsRva = 0;
        ReadAt(data, dir + 24, count);
        ReadAt(data, dir + 28, functionsRva);
        ReadAt(data, dir + 32, namesRva);
        ReadAt(data, dir + 36, ordinalsRva);
        size_t names = toOffset(namesRva), ordinals = toOffset(ordinalsRva), functions = toOffset(functionsRva);
        // `count` is the number of names, so functions exported by ordinal alone are not listed.
        // Names and ordinals run in parallel, and the ordinal indexes the function table: if name
        // 2 has ordinal 5, its address is read at functions + 20.
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t nameRva = 0, functionRva = 0;
            uint16_t ordinal = 0;
            ReadAt(data, names + 4u * i, nameRva);
            ReadAt(data, ordinals + 2u * i, ordinal);
            ReadAt(data, functions + 4u * ordinal, functionRva);
            table.names.push_back(StringAt(data, toOffset(nameRva)));
            table.addresses.push_back(functionRva);
        }
    }
    if (importRva) {
        // Import descriptors are 20 bytes with the DLL name's RVA at 12. The list has no count; a
        // zero name or the end of the data ends it.
        for (size_t d = toOffset(importRva);; d += 20) {
            uint32_t nameRva = 0;
            if (!ReadAt(data, d + 12, nameRva) || nameRva == 0) break;
            table.imports.push_back(StringAt(data, toOffset(nameRva)));
        }
    }
    SortTogether(table);
    table.ok = true;
    return table;
}

ExportTable ReadElf64(const std::vector<uint8_t>& data) {
    ExportTable table;
    uint64_t sectionOffset = 0;
    uint16_t sectionSize = 0, sectionCount = 0;
    ReadAt(data, 0x28, sectionOffset);
    ReadAt(data, 0x3A, sectionSize);
    ReadAt(data, 0x3C, sectionCount);
    for (uint16_t i = 0; i < sectionCount; ++i) {
        size_t s = sectionOffset + static_cast<size_t>(sectionSize) * i;
        uint32_t type = 0, link = 0;
        uint64_t offset = 0, size = 0, entsize = 0;
        ReadAt(data, s + 4, type);
        if (type != 11 /* SHT_DYNSYM */) continue;
        ReadAt(data, s + 24, offset);
        ReadAt(data, s + 32, size);
        ReadAt(data, s + 40, link);
        ReadAt(data, s + 56, entsize);
        uint64_t stringsOffset = 0;
        // A symbol table's link field is the index of the section holding its strings; byte 24 of
        // that section's header is the file offset.
        ReadAt(data, sectionOffset + static_cast<size_t>(sectionSize) * link + 24, stringsOffset);
        // An entry size of zero would never advance `e`, so it skips the loop.
        for (uint64_t e = offset; entsize && e + entsize <= offset + size; e += entsize) {
            uint32_t name = 0;
            uint8_t info = 0;
            uint16_t shndx = 0;
            uint64_t value = 0;
            ReadAt(data, e, name);
            ReadAt(data, e + 4, info);
            ReadAt(data, e + 6, shndx);
            ReadAt(data, e + 8, value);
            // The high half of `info` is the binding, 1 for global and 2 for weak, and the low
            // half the type: 0x12 is a global function. Section index 0 marks a symbol the library
            // imports, which is left out.
            unsigned binding = info >> 4, kind = info & 0xF;
            bool defined = shndx != 0;
            bool global = binding == 1 || binding == 2;
            if (defined && global && (kind == 2 /* FUNC */ || kind == 1 /* OBJECT */)) {
                table.names.push_back(StringAt(data, stringsOffset + name));
                table.addresses.push_back(value);
            }
        }
    }
    SortTogether(table);
    table.ok = true;
    return table;
}

}  // namespace

ExportTable ReadExportTable(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened yields no bytes and ends in the error below.
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (data.size() > 2 && data[0] == 'M' && data[1] == 'Z') return ReadPe(data);
    // The literal is split because "\x7fE" would read the E as another hex digit. Byte 4 is 2 for
    // 64-bit files.
    if (data.size() > 0x40 && std::memcmp(data.data(), "\x7f" "ELF", 4) == 0 && data[4] == 2) return ReadElf64(data);
    ExportTable table;
    table.error = "not a PE or 64-bit ELF file: " + path;
    return table;
}
