#pragma once
// A table from words as the index forms them (at most 20 letters) to values, for the
// readers of a text that look up every word they read. Fast because a lookup allocates
// nothing and follows no pointer but into one array: open addressing with slots of
// eight bytes, the words and the values side by side in the order they came.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/wrec.h"

namespace tq {

template <typename T>
class WordTable {
 public:
  // slots: a power of two, the room for half as many words before the table grows.
  explicit WordTable(std::size_t slots = std::size_t{1} << 12) : slots_(slots) {}

  // The word's value, made when it is not there yet. word: at most word_len letters;
  // hash, when given, its hash_of.
  T& at(std::string_view word) { return at(word, hash_of(word)); }
  T& at(std::string_view word, std::uint32_t hash) {
    Slot& slot = slot_of(word, hash);
    if (slot.place != 0) return values_[slot.place - 1];
    Key key{};
    std::copy(word.begin(), word.end(), key.letters.begin());
    key.len = static_cast<std::uint8_t>(word.size());
    keys_.push_back(key);
    values_.emplace_back();
    slot = Slot{static_cast<std::uint32_t>(values_.size()), hash};
    if (2 * values_.size() > slots_.size()) grow();
    return values_.back();
  }

  T* find(std::string_view word) {
    if (word.size() > word_len) return nullptr;
    const Slot& slot = slot_of(word, hash_of(word));
    return slot.place == 0 ? nullptr : &values_[slot.place - 1];
  }
  const T* find(std::string_view word) const { return const_cast<WordTable*>(this)->find(word); }

  // The words in the order they came, and their values.
  std::size_t size() const { return values_.size(); }
  std::string_view word(std::size_t i) const { return {keys_[i].letters.data(), keys_[i].len}; }
  T& value(std::size_t i) { return values_[i]; }
  const T& value(std::size_t i) const { return values_[i]; }

  // The word's hash, whose low bits choose its slot.
  static std::uint32_t hash_of(std::string_view word) {
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (const char c : word) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
  }

 private:
  struct Key {
    std::array<char, word_len> letters;
    std::uint8_t len;
  };
  struct Slot {
    std::uint32_t place = 0;  // one past the word's place in keys_ and values_; 0: empty
    std::uint32_t hash = 0;
  };

  Slot& slot_of(std::string_view word, std::uint32_t hash) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.place == 0 || (slot.hash == hash && this->word(slot.place - 1) == word)) return slot;
    }
  }

  void grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
      if (s.place == 0) continue;
      std::size_t i = s.hash & mask;
      while (slots_[i].place != 0) i = (i + 1) & mask;
      slots_[i] = s;
    }
  }

  std::vector<Slot> slots_;
  std::vector<Key> keys_;
  std::vector<T> values_;
};

}  // namespace tq
