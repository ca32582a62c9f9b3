#include "jobs/name_key.h"

NameMatching NativeNameMatching() { return NameMatching::Bytewise; }

std::string NameKey(std::string_view name, const PathSyntax& syntax, NameMatching matching) {
  std::string key(name);
  if (matching == NameMatching::Bytewise) return key;
  for (std::string::size_type i = 0; i < key.size(); ++i) {
    const auto byte = static_cast<unsigned char>(key[i]);
    if (syntax.isLeadByte != nullptr && syntax.isLeadByte(byte)) {
      ++i;  // the second byte belongs to a double-byte character: 0x61-0x7A there is no letter
      continue;
    }
    if (byte >= 'a' && byte <= 'z') key[i] = static_cast<char>(byte - 'a' + 'A');
  }
  return key;
}
