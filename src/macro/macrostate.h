// Macrostate, Microstate, Hypohelix, KnotLink: the structures of the
// macrostate engine.
//
// A macrostate is a bracket list of hypohelices; its microstates, kept
// newest first (iteration order of the list is the list order), fix the
// concrete base pairs.
#pragma once
#include <array>
#include <cstdint>
#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

#include "helix/brackets.h"

namespace tolvane {

inline constexpr int kMaxHypo = 15;
inline constexpr int kMaxKnots = 7;
inline constexpr int kMaxMinus = 15;
inline constexpr int kMaxPlus = 500;

struct KnotLink;

// An array of T (a trivially copyable record) that either owns its
// elements, grown by push_back or resize as resolution and hand-built
// microstates grow them, or only refers to elements kept elsewhere (the
// block of a frozen microstate list).
template <class T>
class Slots {
 public:
  Slots() = default;
  Slots(std::initializer_list<T> init) { *this = init; }
  ~Slots() { release(); }
  Slots(const Slots&) = delete;
  Slots& operator=(const Slots&) = delete;
  Slots(Slots&& o) noexcept : data_(o.data_), size_(o.size_), cap_(o.cap_) {
    o.data_ = nullptr;
    o.size_ = o.cap_ = 0;
  }
  Slots& operator=(Slots&& o) noexcept {
    if (this != &o) {
      release();
      data_ = o.data_;
      size_ = o.size_;
      cap_ = o.cap_;
      o.data_ = nullptr;
      o.size_ = o.cap_ = 0;
    }
    return *this;
  }
  Slots& operator=(std::initializer_list<T> init) {
    resize(init.size());
    std::copy(init.begin(), init.end(), data_);
    return *this;
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  size_t capacity() const { return cap_; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  T& back() { return data_[size_ - 1]; }

  void push_back(const T& v) {
    if (size_ == cap_) grow(cap_ == 0 ? 4 : 2 * static_cast<size_t>(cap_));
    data_[size_++] = v;
  }
  // n elements; new ones are value-initialised.
  void resize(size_t n) {
    if (n > cap_) grow(n);
    for (size_t i = size_; i < n; ++i) data_[i] = T{};
    size_ = static_cast<uint32_t>(n);
  }
  void clear() { size_ = 0; }
  // Refers to p[0, n) from now on (kept elsewhere, outliving this).
  void view(T* p, size_t n) {
    release();
    data_ = p;
    size_ = static_cast<uint32_t>(n);
  }

 private:
  void grow(size_t n) {
    T* fresh = new T[n];
    std::copy(data_, data_ + size_, fresh);
    release();
    data_ = fresh;
    cap_ = static_cast<uint32_t>(n);
  }
  void release() {
    if (cap_ != 0) delete[] data_;
    data_ = nullptr;
    cap_ = 0;
  }

  T* data_ = nullptr;
  uint32_t size_ = 0;
  uint32_t cap_ = 0;  // 0 with data_ set: a view
};

struct Hypohelix {
  int32_t helix = 0;         // helix number (1-based)
  int32_t start = 0;         // outermost 5' base
  int32_t len = 0;           // number of pairs
  KnotLink* link = nullptr;  // the pseudoknot this is a stem of, or null
  double gstack = 0;         // stacking energy, units of RT
};

struct KnotLink {
  Hypohelix* first = nullptr;   // stem whose 5' arm comes first
  Hypohelix* second = nullptr;  // stem whose 5' arm lies between first's arms
  int32_t u1 = 0, l1 = 0;       // loop 1: unpaired, effective length
  int32_t u2 = 0, l2 = 0;       // loop 2
  int32_t u3 = 0, l3 = 0;       // loop 3
};

// The pointers inside `hypos` and `links` refer to the microstate's own
// arrays (which stay where they are when the Microstate record moves), so a
// Microstate is filled in place and never copied.
struct Microstate {
  Slots<Hypohelix> hypos;  // in bracket order of the 5' arms
  Slots<KnotLink> links;   // empty when the macrostate has no pseudoknot
  double gstack = 0;       // stacks plus terminal mismatches
  double gloop = 0;        // loop terms, pseudoknot terms included
  double g = 0;            // gstack + gloop
  double weight = 0;       // Boltzmann probability within the macrostate
  Microstate() = default;
  Microstate(Microstate&&) = default;
  Microstate& operator=(Microstate&&) = default;
};

// What the rates read of one microstate (units of RT; weight within the
// macrostate).
struct MicroEnergy {
  double gstack = 0, gloop = 0, g = 0, weight = 0;
};

// The energies of a macrostate's microstates, in list order; shared, like
// the list itself.
class EnergyList {
 public:
  EnergyList() = default;
  EnergyList(std::shared_ptr<const MicroEnergy[]> data, size_t n)
      : data_(std::move(data)), n_(n) {}
  explicit operator bool() const { return data_ != nullptr; }
  size_t size() const { return n_; }
  const MicroEnergy* begin() const { return data_.get(); }
  const MicroEnergy* end() const { return data_.get() + n_; }
  const MicroEnergy& operator[](size_t i) const { return data_[i]; }

 private:
  std::shared_ptr<const MicroEnergy[]> data_;
  size_t n_ = 0;
};

// The microstates of a macrostate, newest first. Resolution builds the list
// and then freezes it into one block; after that it is shared, unchanged,
// by every macrostate of the same bracket list and window and by the
// resolution cache, so copying a MicroList copies a reference.
class MicroList {
 public:
  using iterator = std::reverse_iterator<Microstate*>;
  using const_iterator = std::reverse_iterator<const Microstate*>;

  MicroList() = default;
  MicroList(const MicroList& o) : building_(o.building_), frozen_(o.frozen_) { hold(); }
  MicroList& operator=(const MicroList& o) {
    if (this != &o) {
      MicroList copy(o);
      swap(copy);
    }
    return *this;
  }
  MicroList(MicroList&& o) noexcept { swap(o); }
  MicroList& operator=(MicroList&& o) noexcept {
    MicroList moved(std::move(o));
    swap(moved);
    return *this;
  }
  ~MicroList() { clear(); }

  iterator begin() { return iterator(last()); }
  iterator end() { return iterator(first()); }
  const_iterator begin() const { return const_iterator(last()); }
  const_iterator end() const { return const_iterator(first()); }
  bool empty() const { return first() == last(); }
  size_t size() const { return static_cast<size_t>(last() - first()); }
  Microstate& front() { return *(last() - 1); }
  const Microstate& front() const { return *(last() - 1); }
  // A new microstate at the front. The list must not be shared or frozen
  // yet; references to earlier microstates do not survive the call.
  Microstate& emplace_front();
  // Moves the list into one block of its own (microstates, hypohelices and
  // links together). Nothing changes for a reader.
  void freeze();
  bool frozen() const { return frozen_ != nullptr; }
  // The bytes the list takes on the heap.
  size_t bytes() const;
  // Drops this macrostate's reference (the list itself lives on while
  // another macrostate or the cache holds it).
  void clear();

 private:
  struct Block;  // a frozen list: a count of holders, then the records
  void swap(MicroList& o) noexcept {
    std::swap(building_, o.building_);
    std::swap(frozen_, o.frozen_);
  }
  void hold();
  Microstate* first() const;
  Microstate* last() const;

  std::shared_ptr<std::vector<Microstate>> building_;  // in the order made
  Block* frozen_ = nullptr;
};

enum MacroStatus : int32_t { kNew = 0, kResolved = 1, kExpanded = 2 };
inline constexpr int32_t kKnotsUnknown = -1000;

struct Macrostate {
  Macrostate* next = nullptr;                // next (older) in the store's list
  // Newest first. A macrostate of the store that has not been current may
  // hold none of them (nmicro tells how many it has; see
  // ensuremicrostates); its energies are always there once it is resolved.
  MicroList microstates;
  EnergyList energies;
  int32_t nmicro = 0;
  int32_t status = kNew;
  double G = 0;          // weighted mean of the microstates' g, units of RT
  double F = 0;          // attenuation F last computed
  bool fknown = false;   // F holds the macrostate's F in this window
  int32_t knots = kKnotsUnknown;  // pseudoknot count of the brackets, once counted
  int32_t visits = 0;
  int32_t eqvisits = 0;
  int32_t hypohelices = 0;  // nbrackets / 2
  int32_t nbrackets = 0;
  int32_t pseudoknots = 0;
  Brackets brackets{};
  // Neighbours (not owned), in the order the neighbourhood made them;
  // at most kMaxMinus and kMaxPlus entries.
  std::vector<Macrostate*> minus;
  std::vector<double> minusrate;
  std::vector<Macrostate*> plus;
  std::vector<double> plusrate;
  int nminus() const { return static_cast<int>(minus.size()); }
  int nplus() const { return static_cast<int>(plus.size()); }
};

}  // namespace tolvane
