// SPDX-License-Identifier: MIT
// literal_cp1251 IN OUT: copies a C++ source file, rewriting every non-ASCII
// character of its ordinary string and character literals as the octal
// escapes of its CP1251 byte ("ВСЕ" becomes "\302\321\305"). The copy then
// means with any compiler what the source means with GCC's
// -fexec-charset=CP1251, which clang does not offer (it only knows UTF-8).
// Comments, identifiers and prefixed literals (u8, u, U, L) are copied as
// they are; a raw string gets its characters as raw CP1251 bytes. A
// character CP1251 cannot spell fails the copy.

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "velnor7/cp1251.h"
#include "velnor7/exception.h"

namespace {

std::string OctalEscapes(std::string_view utf8) {
  std::string escaped;
  for (unsigned char byte : velnor::Utf8ToCp1251(utf8)) {
    char code[5];
    std::snprintf(code, sizeof code, "\\%03o", byte);
    escaped += code;
  }
  return escaped;
}

bool IsIdentifierChar(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; }

// The identifier or number that ends just before `end`.
std::string_view TokenBefore(std::string_view text, size_t end) {
  size_t begin = end;
  while (begin > 0 && (IsIdentifierChar(text[begin - 1]) || text[begin - 1] == '\'')) --begin;
  return text.substr(begin, end - begin);
}

class Converter {
public:
  explicit Converter(std::string_view source) : in_(source) {}

  std::string Run() {
    while (pos_ < in_.size()) {
      const char ch = in_[pos_];
      if (in_.compare(pos_, 2, "//") == 0) {
        CopyUntil("\n", false);
      } else if (in_.compare(pos_, 2, "/*") == 0) {
        CopyUntil("*/", true);
      } else if (ch == '"' || ch == '\'') {
        Literal(ch);
      } else {
        out_ += ch;
        ++pos_;
      }
    }
    return out_;
  }

private:
  // Copies through the end mark (or to the end of the text).
  void CopyUntil(std::string_view mark, bool includeMark) {
    size_t end = in_.find(mark, pos_ + 2);
    end = end == std::string_view::npos ? in_.size() : end + (includeMark ? mark.size() : 0);
    out_.append(in_.substr(pos_, end - pos_));
    pos_ = end;
  }

  void Literal(char quote) {
    const std::string_view prefix = TokenBefore(in_, pos_);
    // A quote inside a number is a digit separator (1'000).
    if (quote == '\'' && !prefix.empty() && std::isdigit(static_cast<unsigned char>(prefix.front()))) {
      out_ += quote;
      ++pos_;
      return;
    }
    if (quote == '"' && (prefix == "R" || prefix == "u8R" || prefix == "LR" || prefix == "uR" || prefix == "UR")) {
      RawString(prefix == "R");
      return;
    }
    const bool ordinary = prefix.empty() || !(prefix == "u8" || prefix == "u" || prefix == "U" || prefix == "L");
    size_t end = pos_ + 1;
    while (end < in_.size() && in_[end] != quote && in_[end] != '\n') end += in_[end] == '\\' ? 2 : 1;
    const std::string_view body = in_.substr(pos_ + 1, end - pos_ - 1);
    out_ += quote;
    out_ += ordinary ? Escaped(body) : std::string(body);
    if (end < in_.size()) out_ += in_[end];
    pos_ = end + 1;
  }

  // Escapes the runs of non-ASCII bytes of a literal's body.
  static std::string Escaped(std::string_view body) {
    std::string result;
    size_t i = 0;
    while (i < body.size()) {
      if (static_cast<unsigned char>(body[i]) < 0x80) {
        result += body[i++];
        continue;
      }
      size_t run = i;
      while (run < body.size() && static_cast<unsigned char>(body[run]) >= 0x80) ++run;
      result += OctalEscapes(body.substr(i, run - i));
      i = run;
    }
    return result;
  }

  // R"delim( ... )delim"
  void RawString(bool ordinary) {
    const size_t open = in_.find('(', pos_);
    if (open == std::string_view::npos) throw velnor::Exception("unterminated raw string");
    const std::string close = ")" + std::string(in_.substr(pos_ + 1, open - pos_ - 1)) + "\"";
    const size_t end = in_.find(close, open);
    if (end == std::string_view::npos) throw velnor::Exception("unterminated raw string");
    const std::string_view body = in_.substr(open + 1, end - open - 1);
    out_.append(in_.substr(pos_, open + 1 - pos_));
    out_ += ordinary ? velnor::Utf8ToCp1251(body) : std::string(body);
    out_ += close;
    pos_ = end + close.size();
  }

  std::string_view in_;
  size_t pos_ = 0;
  std::string out_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: literal_cp1251 IN OUT\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "literal_cp1251: cannot read " << argv[1] << "\n";
    return 1;
  }
  const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    const std::string converted = Converter(source).Run();
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << converted;
    if (!out.flush()) throw velnor::Exception(std::string("cannot write ") + argv[2]);
  } catch (const std::exception& e) {
    std::cerr << "literal_cp1251: " << argv[1] << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
