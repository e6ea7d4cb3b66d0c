#pragma once
// Intrusive reference counting.
//
// An object starts with one reference. `create` functions hand that reference
// to the release pool (autorelease), which drops it at the end of the frame:
// whatever nobody retained by then is destroyed. Parents retain their
// children, counted lists retain their elements.

#include <cstddef>
#include <initializer_list>
#include <new>
#include <utility>
#include <vector>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain();
    /// Drops one reference; the last one destroys the object.
    void release();
    /// Hands one reference to the release pool, which drops it when it is drained.
    Ref* autorelease();
    unsigned getReferenceCount() const { return _referenceCount; }

    /// Number of live Ref objects in the process (for leak checks in tests).
    static long liveCount();

protected:
    Ref();
    virtual ~Ref();

private:
    unsigned _referenceCount = 1;
};

/// The release pool of the frame. The scene controller drains it at the end of every frame.
class ReleasePool {
public:
    static ReleasePool& instance();
    void add(Ref* object);
    /// Releases every object added so far (objects added while draining are released too).
    void drain();
    std::size_t size() const { return _objects.size(); }
    bool contains(const Ref* object) const;

private:
    std::vector<Ref*> _objects;
    std::vector<Ref*> _draining;
};

/// The end of every `create`: hands a successfully initialised object to the
/// release pool, or frees it and returns null.
template <class T>
T* adoptCreated(T* object, bool initialised) {
    if (object && initialised) {
        object->autorelease();
        return object;
    }
    // Dropping the first reference frees it (destructors may be protected).
    if (object) object->release();
    return nullptr;
}

/// Allocates with a non-throwing new, runs `init` with the arguments and
/// autoreleases the object; frees it and returns null when init fails.
template <class T, class... Args>
T* createAndInit(Args&&... args) {
    T* object = new (std::nothrow) T();
    if (object && object->init(std::forward<Args>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

/// A strong pointer that retains what it holds (for engine internals, tools and tests).
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : _p(p) { if (_p) _p->retain(); }  // NOLINT: implicit on purpose
    RefPtr(const RefPtr& o) : RefPtr(o._p) {}
    RefPtr(RefPtr&& o) noexcept : _p(std::exchange(o._p, nullptr)) {}
    ~RefPtr() { if (_p) _p->release(); }
    RefPtr& operator=(RefPtr o) noexcept { std::swap(_p, o._p); return *this; }
    T* get() const { return _p; }
    T* operator->() const { return _p; }
    T& operator*() const { return *_p; }
    explicit operator bool() const { return _p != nullptr; }
    void reset() { RefPtr().swapWith(*this); }

private:
    void swapWith(RefPtr& o) { std::swap(_p, o._p); }
    T* _p = nullptr;
};

/// An ordered list that holds one reference to each of its elements:
/// appending retains, removing releases.
template <class T>
class CountedList {
public:
    CountedList() = default;
    CountedList(const CountedList&) = delete;
    CountedList& operator=(const CountedList&) = delete;
    ~CountedList() { clear(); }

    void pushBack(T* object) {
        if (!object) return;
        object->retain();
        _items.push_back(object);
    }
    /// Removes the first occurrence of `object` and releases it.
    bool erase(T* object) {
        for (auto it = _items.begin(); it != _items.end(); ++it) {
            if (*it == object) {
                _items.erase(it);
                object->release();
                return true;
            }
        }
        return false;
    }
    void eraseAt(std::size_t index) {
        T* object = _items[index];
        _items.erase(_items.begin() + static_cast<std::ptrdiff_t>(index));
        object->release();
    }
    /// Releases every element, last first.
    void clear() {
        while (!_items.empty()) {
            T* object = _items.back();
            _items.pop_back();
            object->release();
        }
    }
    /// Releases every element, first to last.
    void clearFrontToBack() {
        std::vector<T*> items;
        items.swap(_items);
        for (T* object : items) object->release();
    }
    void reserve(std::size_t n) { _items.reserve(n); }

    T* front() const { return _items.front(); }
    T* back() const { return _items.back(); }
    T* at(std::size_t index) const { return _items.at(index); }
    std::size_t size() const { return _items.size(); }
    bool empty() const { return _items.empty(); }
    bool contains(const T* object) const {
        for (T* item : _items) if (item == object) return true;
        return false;
    }
    auto begin() const { return _items.begin(); }
    auto end() const { return _items.end(); }

private:
    std::vector<T*> _items;
};

}  // namespace engine
