/*
 * Ends the life of counted objects, either at their last release or when the pool drops the
 * references it was handed.
 */
#include "engine/base/ref.h"

#include <algorithm>

#include "engine/base/log.h"

namespace ke {

Ref::~Ref() = default;

void Ref::releaseLast() {
    if (referenceCount_ == 0) {
        log("ref: release of an object that has no reference left (ignored)");
        return;
    }
    // With the count at 0, a release made from the destructor is logged and ignored instead of
    // deleting twice.
    referenceCount_ = 0;
    delete this;
}

Ref* Ref::autorelease() {
    // The count stays as it is: the pool takes over a reference the caller owns, and an object
    // added twice is released twice.
    AutoreleasePool::get().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::get() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::drain() {
    // Destructors may autorelease more objects: keep draining until the pool is empty.
    while (!objects_.empty()) {
        // Swapped out first, because an add during the loop could move the vector being walked.
        std::vector<Ref*> batch;
        batch.swap(objects_);
        for (Ref* object : batch) {
            object->release();
        }
    }
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

}  // namespace ke
