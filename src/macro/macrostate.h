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
// the list itself (one block: a count of holders, the count, the records).
class EnergyList {
 public:
  EnergyList() = default;
  // n records, value-initialised, for the one who fills them.
  static EnergyList make(size_t n);
  EnergyList(const EnergyList& o) : b_(o.b_) {
    if (b_) ++b_->holders;
  }
  EnergyList& operator=(const EnergyList& o) {
    if (b_ == o.b_) return *this;
    EnergyList copy(o);
    std::swap(b_, copy.b_);
    return *this;
  }
  EnergyList(EnergyList&& o) noexcept : b_(o.b_) { o.b_ = nullptr; }
  EnergyList& operator=(EnergyList&& o) noexcept {
    std::swap(b_, o.b_);
    return *this;
  }
  ~EnergyList() { release(); }

  explicit operator bool() const { return b_ != nullptr; }
  size_t size() const { return b_ ? b_->n : 0; }
  const MicroEnergy* begin() const { return b_ ? b_->records() : nullptr; }
  const MicroEnergy* end() const { return b_ ? b_->records() + b_->n : nullptr; }
  const MicroEnergy& operator[](size_t i) const { return b_->records()[i]; }
  MicroEnergy* data() { return b_ ? b_->records() : nullptr; }  // while filling

 private:
  struct Block {
    size_t holders;
    size_t n;
    MicroEnergy* records() { return reinterpret_cast<MicroEnergy*>(this + 1); }
  };
  void release() {
    if (b_) drop();
  }
  void drop();
  Block* b_ = nullptr;
};

// A growable array of a trivially copyable T in one heap block (its size,
// its room, the elements) behind one pointer: empty costs nothing beyond
// the pointer. Used for a macrostate's neighbour arrays.
template <class T>
class Compact {
 public:
  Compact() = default;
  Compact(std::initializer_list<T> init) { *this = init; }
  Compact(const Compact& o) { *this = o; }
  Compact& operator=(const Compact& o) {
    if (this != &o) {
      clear();
      reserve(o.size());
      for (const T& v : o) push_back(v);
    }
    return *this;
  }
  Compact(Compact&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  Compact& operator=(Compact&& o) noexcept {
    std::swap(h_, o.h_);
    return *this;
  }
  Compact& operator=(std::initializer_list<T> init) {
    clear();
    reserve(init.size());
    for (const T& v : init) push_back(v);
    return *this;
  }
  ~Compact() { ::operator delete(static_cast<void*>(h_)); }

  size_t size() const { return h_ ? h_->size : 0; }
  bool empty() const { return size() == 0; }
  size_t capacity() const { return h_ ? h_->cap : 0; }
  T* begin() { return h_ ? h_->data() : nullptr; }
  T* end() { return h_ ? h_->data() + h_->size : nullptr; }
  const T* begin() const { return h_ ? h_->data() : nullptr; }
  const T* end() const { return h_ ? h_->data() + h_->size : nullptr; }
  T& operator[](size_t i) { return h_->data()[i]; }
  const T& operator[](size_t i) const { return h_->data()[i]; }
  T& back() { return h_->data()[h_->size - 1]; }

  void reserve(size_t n) {
    if (n <= capacity()) return;
    auto* fresh = static_cast<Head*>(::operator new(sizeof(Head) + n * sizeof(T)));
    fresh->size = static_cast<uint32_t>(size());
    fresh->cap = static_cast<uint32_t>(n);
    if (h_) std::copy(h_->data(), h_->data() + h_->size, fresh->data());
    ::operator delete(static_cast<void*>(h_));
    h_ = fresh;
  }
  void push_back(const T& v) {
    if (size() == capacity()) reserve(capacity() == 0 ? 4 : 2 * capacity());
    h_->data()[h_->size++] = v;
  }
  // Appends v if there is room (nothing to allocate); false otherwise.
  bool pushinroom(const T& v) {
    if (!h_ || h_->size == h_->cap) return false;
    h_->data()[h_->size++] = v;
    return true;
  }
  void assign(size_t n, const T& v) {
    clear();
    reserve(n);
    for (size_t i = 0; i < n; ++i) push_back(v);
  }
  // Empties the array, keeping its room.
  void clear() {
    if (h_) h_->size = 0;
  }
  // Empties the array, keeping its room unless it holds more than `most`.
  void clearkeeping(size_t most) {
    if (!h_) return;
    if (h_->cap > most)
      release();
    else
      h_->size = 0;
  }
  // Empties the array and gives its room back.
  void release() {
    if (!h_) return;
    ::operator delete(static_cast<void*>(h_));
    h_ = nullptr;
  }
  friend bool operator==(const Compact& a, const std::vector<T>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  struct Head {
    uint32_t size;
    uint32_t cap;
    T* data() { return reinterpret_cast<T*>(this + 1); }
  };
  static_assert(sizeof(Head) % alignof(T) == 0);
  Head* h_ = nullptr;
};

// A microstate as resolution records it before the list is made: its
// energies and how many hypohelices and pseudoknot links it has (they lie
// in arrays of their own, one microstate after the other).
struct MadeMicro {
  double gstack = 0, gloop = 0, g = 0;
  uint32_t nhypos = 0, nlinks = 0;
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
  // Copying a list still being built freezes it first.
  MicroList(const MicroList& o) {
    if (o.p_ & 1) o.freeze();
    p_ = o.p_;
    if (Block* b = frozen()) ++b->holders;
  }
  MicroList& operator=(const MicroList& o) {
    if (p_ != o.p_) {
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
  Microstate& front();  // the newest; the list must not be empty
  const Microstate& front() const;
  // A new microstate at the front. The list must not be frozen yet;
  // references to earlier microstates do not survive the call.
  Microstate& emplace_front();
  // Moves the list into one block of its own (microstates, hypohelices and
  // links together). Nothing changes for a reader.
  void freeze() const;
  // Makes an empty list the frozen list of the microstates `made`, the
  // first made oldest, with their hypohelices and links taken in turn from
  // `hypos` and `links`. Their link and stem pointers point into the arrays
  // `hypobase` and `linkbase` of one microstate: each is moved to the same
  // place in its own microstate's arrays.
  void assemble(const MadeMicro* made, size_t n, const Hypohelix* hypos, const KnotLink* links,
                const Hypohelix* hypobase, const KnotLink* linkbase);
  bool isfrozen() const { return frozen() != nullptr; }
  // The frozen block's address (null while the list is built, or empty):
  // the same for every list that shares these microstates.
  const void* block() const { return frozen(); }
  // The bytes the list takes on the heap.
  size_t bytes() const;
  // Drops this macrostate's reference (the list itself lives on while
  // another macrostate or the cache holds it).
  void clear() {
    if (p_ != 0) drop();
  }

 private:
  void drop();  // clear() of a list that holds something
  // A frozen list: a count of holders, then the records.
  struct Block {
    size_t holders = 1;
    size_t n = 0;      // microstates
    size_t bytes = 0;  // of the whole block
    Microstate* micro() { return reinterpret_cast<Microstate*>(this + 1); }
  };
  void swap(MicroList& o) noexcept { std::swap(p_, o.p_); }
  Microstate* first() const {
    if (Block* b = frozen()) return b->micro();
    if (std::vector<Microstate>* v = building()) return v->data();
    return nullptr;
  }
  Microstate* last() const {
    if (Block* b = frozen()) return b->micro() + b->n;
    if (std::vector<Microstate>* v = building()) return v->data() + v->size();
    return nullptr;
  }
  // The list being built (in the order made), or the frozen block; the low
  // bit of the one word tells which (0 with no microstates at all).
  std::vector<Microstate>* building() const {
    return (p_ & 1) ? reinterpret_cast<std::vector<Microstate>*>(p_ - 1) : nullptr;
  }
  Block* frozen() const { return (p_ & 1) ? nullptr : reinterpret_cast<Block*>(p_); }
  void set(std::vector<Microstate>* b) const { p_ = b ? reinterpret_cast<uintptr_t>(b) | 1 : 0; }
  void set(Block* b) const { p_ = reinterpret_cast<uintptr_t>(b); }

  mutable uintptr_t p_ = 0;
};

enum MacroStatus : int32_t { kNew = 0, kResolved = 1, kExpanded = 2 };
inline constexpr int16_t kKnotsUnknown = -1000;

// (The store hands records out again: recycle() in store.cpp puts every
// field below back to its initial value, and must learn of a new one.)
struct Macrostate {
  Macrostate* next = nullptr;  // next (older) in the store's list
  // Newest first. A macrostate of the store that has not been current may
  // hold none of them (nmicro tells how many it has; see
  // ensuremicrostates), and in the equilibrium mode not its energies either
  // (see energiesfor).
  MicroList microstates;
  EnergyList energies;
  double G = 0;          // weighted mean of the microstates' g, units of RT
  double F = 0;          // attenuation F last computed
  // Neighbours (not owned), in the order the neighbourhood made them;
  // at most kMaxMinus and kMaxPlus entries.
  Compact<Macrostate*> minus;
  Compact<double> minusrate;
  Compact<Macrostate*> plus;
  Compact<double> plusrate;
  int32_t nmicro = 0;
  int32_t status = kNew;
  int32_t visits = 0;
  int32_t eqvisits = 0;
  int32_t hypohelices = 0;  // nbrackets / 2
  int32_t nbrackets = 0;
  int32_t pseudoknots = 0;
  int16_t knots = kKnotsUnknown;  // pseudoknot count of the brackets, once counted
  bool fknown = false;   // F holds the macrostate's F in this window
  // The kept resolution whose results the record holds, as the resolution
  // notes it (see Resolution::heldby in macro/cache.h); only compared.
  const void* heldres = nullptr;
  uint64_t heldhash = 0;  // the hash of its key
  // The run loop's sum of the step's rates, kept for the window numbered
  // rateserial (0: none).
  double ratetotal = 0;
  uint64_t rateserial = 0;
  Brackets brackets{};
  // The equilibrium mode's store (see macro/store.h): the macrostate's
  // number among those met, its place among the store's records, the mark
  // of the neighbourhood it was last seen in, and its neighbours' numbers
  // (kept while the neighbour arrays above are let go).
  int32_t known = -1;
  int32_t poolpos = -1;
  uint32_t mark = 0;
  uint32_t hash = 0;  // brackethash(brackets), while in the store
  Compact<uint32_t> minusknown;
  Compact<uint32_t> plusknown;
  int nminus() const { return static_cast<int>(minus.size()); }
  int nplus() const { return static_cast<int>(plus.size()); }
};

}  // namespace tolvane
