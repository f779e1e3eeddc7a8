#pragma once

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// An owning list of objects: it frees an item when the item is deleted from it, replaced, or
// when the list is destroyed. An index outside the list throws std::out_of_range.
template <class T>
class TObjectList {
 public:
  int Count() const { return static_cast<int>(Items.size()); }
  bool Empty() const { return Items.empty(); }

  T* Get(int index) const { return Items.at(Checked(index)).get(); }
  T* operator[](int index) const { return Get(index); }
  // Replaces (and frees) the item at `index`.
  void Put(int index, std::unique_ptr<T> item) { Items.at(Checked(index)) = std::move(item); }

  int Add(std::unique_ptr<T> item) {
    Items.push_back(std::move(item));
    return Count() - 1;
  }
  void Insert(int index, std::unique_ptr<T> item) {
    if (index < 0 || index > Count()) throw std::out_of_range(OutOfRange(index));
    Items.insert(Items.begin() + index, std::move(item));
  }
  // Frees the item at `index`; later items move down by one.
  void Delete(int index) { Items.erase(Items.begin() + Checked(index)); }
  // Frees `item` when it is in the list; returns its former index or -1.
  int Remove(const T* item) {
    const int index = IndexOf(item);
    if (index >= 0) Delete(index);
    return index;
  }
  int IndexOf(const T* item) const {
    auto it = std::find_if(Items.begin(), Items.end(),
                           [item](const std::unique_ptr<T>& p) { return p.get() == item; });
    return it == Items.end() ? -1 : static_cast<int>(it - Items.begin());
  }
  T* First() const { return Get(0); }
  T* Last() const { return Get(Count() - 1); }
  void Clear() { Items.clear(); }

  auto begin() const { return Items.begin(); }
  auto end() const { return Items.end(); }

 private:
  std::size_t Checked(int index) const {
    if (index < 0 || index >= Count()) throw std::out_of_range(OutOfRange(index));
    return static_cast<std::size_t>(index);
  }
  static std::string OutOfRange(int index) {
    return "List index out of bounds (" + std::to_string(index) + ")";
  }
  std::vector<std::unique_ptr<T>> Items;
};
