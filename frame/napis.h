// Fixed-size texts of the suite.
//
// Every text of the suite lives in a buffer of 4,096 characters: at most
// 4,095 characters and a terminating NUL.  NapisStaly keeps that layout but
// cannot be overrun: every write is bounded by the buffer and reports whether
// it had to cut.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

inline constexpr std::size_t DlugoscBuforaNapisu = 4096;          // buffer size
inline constexpr std::size_t MaksymalnaDlugoscNapisu = 4095;      // characters

template <std::size_t N>
class NapisStaly {
 public:
  static constexpr std::size_t Pojemnosc = N - 1;

  NapisStaly() noexcept { buf_[0] = '\0'; }
  NapisStaly(std::string_view s) noexcept { Ustaw(s); }  // NOLINT: implicit on purpose
  NapisStaly(const char* s) noexcept { Ustaw(s ? std::string_view(s) : std::string_view()); }
  NapisStaly(const NapisStaly& o) noexcept { Ustaw(o.Widok()); }
  NapisStaly& operator=(const NapisStaly& o) noexcept {
    if (this != &o) Ustaw(o.Widok());
    return *this;
  }
  NapisStaly& operator=(std::string_view s) noexcept {
    Ustaw(s);
    return *this;
  }
  NapisStaly& operator=(const char* s) noexcept {
    Ustaw(s ? std::string_view(s) : std::string_view());
    return *this;
  }

  // Replaces the content; false when the text had to be cut.
  bool Ustaw(std::string_view s) noexcept {
    std::size_t n = s.size() < Pojemnosc ? s.size() : Pojemnosc;
    if (n) std::memmove(buf_, s.data(), n);
    buf_[n] = '\0';
    len_ = n;
    return n == s.size();
  }
  // Appends; false when the text had to be cut.
  bool Dolacz(std::string_view s) noexcept {
    std::size_t wolne = Pojemnosc - len_;
    std::size_t n = s.size() < wolne ? s.size() : wolne;
    if (n) std::memmove(buf_ + len_, s.data(), n);
    len_ += n;
    buf_[len_] = '\0';
    return n == s.size();
  }
  bool Dolacz(char c) noexcept {
    if (len_ >= Pojemnosc) return false;
    buf_[len_++] = c;
    buf_[len_] = '\0';
    return true;
  }
  // Puts text in front; false when the result had to be cut.
  bool Poprzedz(std::string_view s) noexcept {
    NapisStaly tmp(s);
    bool ok = tmp.len_ == s.size();
    ok = tmp.Dolacz(Widok()) && ok;
    *this = tmp;
    return ok;
  }
  void Wyczysc() noexcept {
    std::memset(buf_, 0, N);
    len_ = 0;
  }
  void Skroc(std::size_t n) noexcept {
    if (n < len_) {
      len_ = n;
      buf_[len_] = '\0';
    }
  }

  const char* c_str() const noexcept { return buf_; }
  std::string_view Widok() const noexcept { return {buf_, len_}; }
  operator std::string_view() const noexcept { return Widok(); }  // NOLINT
  std::size_t size() const noexcept { return len_; }
  bool empty() const noexcept { return len_ == 0; }
  char operator[](std::size_t i) const noexcept { return i < len_ ? buf_[i] : '\0'; }
  // Changes one existing character (no-op outside the text).
  void UstawZnak(std::size_t i, char c) noexcept {
    if (i < len_) {
      buf_[i] = c;
      if (c == '\0') len_ = i;
    }
  }

  // Raw access for routines that fill the buffer themselves; call Przelicz()
  // afterwards.  The buffer holds N bytes.
  char* Bufor() noexcept { return buf_; }
  // After filling the buffer directly: the text is its first n characters.
  void UstawDlugosc(std::size_t n) noexcept {
    len_ = n < Pojemnosc ? n : Pojemnosc;
    buf_[len_] = '\0';
  }
  void Przelicz() noexcept {
    buf_[N - 1] = '\0';
    len_ = std::strlen(buf_);
  }

  friend bool operator==(const NapisStaly& a, std::string_view b) noexcept { return a.Widok() == b; }

 private:
  char buf_[N];
  std::size_t len_ = 0;
};

using Napis = NapisStaly<DlugoscBuforaNapisu>;
