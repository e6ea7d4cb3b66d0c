#include "engine/ref.h"

#include <algorithm>
#include <atomic>
#include <cassert>

namespace engine {

namespace {
long g_liveRefs = 0;
}

Ref::Ref() { ++g_liveRefs; }
Ref::~Ref() { --g_liveRefs; }

long Ref::liveCount() { return g_liveRefs; }

void Ref::retain() {
    assert(_referenceCount > 0);
    ++_referenceCount;
}

void Ref::release() {
    assert(_referenceCount > 0);
    if (--_referenceCount == 0) delete this;
}

Ref* Ref::autorelease() {
    ReleasePool::instance().add(this);
    return this;
}

ReleasePool& ReleasePool::instance() {
    static ReleasePool pool;
    return pool;
}

void ReleasePool::add(Ref* object) { _objects.push_back(object); }

void ReleasePool::drain() {
    // Releasing may destroy objects whose destructors autorelease others; keep
    // going until nothing is left. The two vectors keep their capacity, so an
    // ordinary frame allocates nothing here.
    while (!_objects.empty()) {
        _draining.swap(_objects);
        for (Ref* object : _draining) object->release();
        _draining.clear();
    }
}

bool ReleasePool::contains(const Ref* object) const {
    return std::find(_objects.begin(), _objects.end(), object) != _objects.end();
}

}  // namespace engine
