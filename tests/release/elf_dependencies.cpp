/*
 * Loads a whole ELF file into memory and follows its program headers to the interpreter path and
 * the needed library names. Two small helpers do the bounds checks, and a read they refuse becomes
 * an error result. All program headers are collected first, because the dynamic section gives its
 * string table as a virtual address that only the loaded segments can turn into a file offset.
 */
#include "tests/release/elf_dependencies.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

namespace zestor::release {
namespace {

// A copy of the `T` at `offset` in `bytes`; nullopt when it does not fit.
template <typename T>
std::optional<T> At(const std::string& bytes, uint64_t offset) {
  // The offset is compared first so that the subtraction cannot wrap. With 100 bytes and offset
  // 98, a 4-byte `T` is refused because only 2 bytes remain.
  if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return std::nullopt;
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

// The nul-terminated text at `offset`, which must end before `limit`.
std::optional<std::string> TextAt(const std::string& bytes, uint64_t offset, uint64_t limit) {
  if (limit > bytes.size() || offset >= limit) return std::nullopt;
  const size_t end = bytes.find('\0', offset);
  // The search runs to the end of the buffer, so a nul found at or past `limit` is refused too.
  if (end == std::string::npos || end >= limit) return std::nullopt;
  return bytes.substr(offset, end - offset);
}

}  // namespace

zestor::Result<ElfDependencies> ReadElfDependencies(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return zestor::Error::New("cannot read " + path);
  std::ostringstream content;
  content << in.rdbuf();
  const std::string bytes = content.str();
  auto bad = [&](const std::string& what) { return zestor::Error::New(path + ": " + what); };

  const std::optional<Elf64_Ehdr> header = At<Elf64_Ehdr>(bytes, 0);
  if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0) return bad("not an ELF file");
  if (header->e_ident[EI_CLASS] != ELFCLASS64 || header->e_ident[EI_DATA] != ELFDATA2LSB) {
    return bad("not a 64-bit little-endian ELF file");
  }
  // The loop below steps by `sizeof(Elf64_Phdr)`, so entries of another size would be misread.
  if (header->e_phentsize != sizeof(Elf64_Phdr)) return bad("unexpected program header size");

  std::vector<Elf64_Phdr> segments;
  for (uint16_t i = 0; i < header->e_phnum; ++i) {
    const std::optional<Elf64_Phdr> segment =
        At<Elf64_Phdr>(bytes, header->e_phoff + uint64_t{i} * sizeof(Elf64_Phdr));
    if (!segment) return bad("program header outside the file");
    segments.push_back(*segment);
  }
  // The file offset of a virtual address, through the loaded segment that holds it.
  auto file_offset = [&](uint64_t address) -> std::optional<uint64_t> {
    for (const Elf64_Phdr& s : segments) {
      // Only bytes present in the file count, hence `p_filesz`. With p_vaddr 0x1000, p_offset
      // 0x400 and p_filesz 0x200, address 0x1010 maps to 0x410 and 0x1200 to nothing.
      if (s.p_type == PT_LOAD && address >= s.p_vaddr && address - s.p_vaddr < s.p_filesz) {
        return address - s.p_vaddr + s.p_offset;
      }
    }
    return std::nullopt;
  };

  ElfDependencies out;
  for (const Elf64_Phdr& s : segments) {
    if (s.p_type != PT_INTERP) continue;
    const std::optional<std::string> interpreter =
        TextAt(bytes, s.p_offset, s.p_offset + s.p_filesz);
    if (!interpreter) return bad("unreadable program interpreter");
    out.interpreter = *interpreter;
  }
  for (const Elf64_Phdr& s : segments) {
    if (s.p_type != PT_DYNAMIC) continue;
    // Names are resolved after the loop because DT_STRTAB and DT_STRSZ may follow the DT_NEEDED
    // entries that depend on them.
    std::vector<uint64_t> needed_offsets;
    std::optional<uint64_t> strtab;
    uint64_t strsz = 0;
    for (uint64_t at = s.p_offset; at + sizeof(Elf64_Dyn) <= s.p_offset + s.p_filesz;
         at += sizeof(Elf64_Dyn)) {
      const std::optional<Elf64_Dyn> entry = At<Elf64_Dyn>(bytes, at);
      if (!entry) return bad("dynamic section outside the file");
      if (entry->d_tag == DT_NULL) break;
      if (entry->d_tag == DT_NEEDED) needed_offsets.push_back(entry->d_un.d_val);
      if (entry->d_tag == DT_STRTAB) strtab = file_offset(entry->d_un.d_ptr);
      if (entry->d_tag == DT_STRSZ) strsz = entry->d_un.d_val;
    }
    // `strtab` is also empty when its address lies in no loaded segment. Without DT_STRSZ, `strsz`
    // stays 0 and each name below is refused.
    if (!needed_offsets.empty() && !strtab) return bad("no string table for DT_NEEDED");
    for (uint64_t offset : needed_offsets) {
      const std::optional<std::string> name = TextAt(bytes, *strtab + offset, *strtab + strsz);
      if (!name) return bad("DT_NEEDED entry outside the string table");
      out.needed.push_back(*name);
    }
  }
  return out;
}

}  // namespace zestor::release
