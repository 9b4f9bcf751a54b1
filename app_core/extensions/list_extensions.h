// Picks from a list in place: by index, the last, a random one (with or without removing it), and a
// shuffle in which every order is equally likely. Random picks use the engine's shared generator. Picking
// from an empty list throws std::out_of_range("List is empty") and leaves the list as it is.
#pragma once

#include "engine/core/random.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace sk::ListExtensions {

namespace detail {
template <class T>
void RequireElements(const std::vector<T>& list) {
  if (list.empty()) throw std::out_of_range("List is empty");
}
template <class T>
size_t RandomIndex(const std::vector<T>& list) {
  return static_cast<size_t>(Random::Range(0, static_cast<int>(list.size())));
}
}  // namespace detail

// Throws std::out_of_range for an index outside the list.
template <class T>
T GetAndRemove(std::vector<T>& list, int index) {
  if (index < 0 || static_cast<size_t>(index) >= list.size())
    throw std::out_of_range("index " + std::to_string(index) + " is outside a list of " +
                            std::to_string(list.size()));
  T value = std::move(list[static_cast<size_t>(index)]);
  list.erase(list.begin() + index);
  return value;
}

template <class T>
T GetLastAndRemove(std::vector<T>& list) {
  detail::RequireElements(list);
  T value = std::move(list.back());
  list.pop_back();
  return value;
}

template <class T>
const T& GetRandom(const std::vector<T>& list) {
  detail::RequireElements(list);
  return list[detail::RandomIndex(list)];
}

template <class T>
T GetRandomAndRemove(std::vector<T>& list) {
  detail::RequireElements(list);
  return GetAndRemove(list, static_cast<int>(detail::RandomIndex(list)));
}

// An empty list stays empty and draws no random number.
template <class T>
void Shuffle(std::vector<T>& list) {
  std::vector<T> working = std::move(list);
  list.clear();
  list.reserve(working.size());
  while (!working.empty()) list.push_back(GetRandomAndRemove(working));
}

}  // namespace sk::ListExtensions
