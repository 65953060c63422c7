#pragma once
// Reference counting for everything the scene graph holds.
//
// A new object starts with one reference, owned by whoever made it. Factories (`create`) hand that
// reference to the autorelease pool, which the director drains once per frame: an object nobody
// retained by then is destroyed. What a class holds, it holds in a RefPtr; a plain pointer is for
// what something else holds (a child while the tree has it, an owner that outlives its widgets).
// retain() / release() by hand belong to the engine's own containers.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace ke {

class Ref {
  public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    // Inline: a frame of actions retains and releases every animated node and its action.
    void retain() { ++referenceCount_; }
    // Drops one reference; destroys the object when none is left.
    void release() {
        if (referenceCount_ > 1) {
            --referenceCount_;
        } else {
            releaseLast();
        }
    }
    // Gives one reference to the current autorelease pool, to be dropped when it drains.
    Ref* autorelease();

    uint32_t getReferenceCount() const { return referenceCount_; }

  protected:
    Ref() = default;

  private:
    void releaseLast();

    uint32_t referenceCount_ = 1;
};

// The pool of references to drop at the end of the frame. There is one pool; tests and the
// director drain it.
class AutoreleasePool {
  public:
    static AutoreleasePool& get();

    void add(Ref* object) { objects_.push_back(object); }
    // Releases every object added so far (objects released here may add more; those go too).
    void drain();
    bool contains(const Ref* object) const;
    size_t size() const { return objects_.size(); }

  private:
    std::vector<Ref*> objects_;
};

// An owning pointer that retains what it holds.
template <typename T>
class RefPtr {
  public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) {  // NOLINT: implicit on purpose, like a raw pointer
        if (p_) {
            p_->retain();
        }
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~RefPtr() { reset(); }
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }

    // Takes over the one reference a new object starts with, without adding one:
    // RefPtr<T>::adopt(new T()).
    static RefPtr adopt(T* p) {
        RefPtr held;
        held.p_ = p;
        return held;
    }

    void reset() {
        if (T* p = std::exchange(p_, nullptr)) {
            p->release();
        }
    }
    // Hands this pointer's reference to the autorelease pool and lets go: the object lives to the
    // end of the frame at least. How a factory returns what it built. Returns the object.
    T* autorelease() {
        T* p = std::exchange(p_, nullptr);
        if (p) {
            p->autorelease();
        }
        return p;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const RefPtr& o) const { return p_ == o.p_; }
    bool operator==(const T* o) const { return p_ == o; }

  private:
    T* p_ = nullptr;
};

// Allocates a T, initialises it with init(args...) and hands it to the autorelease pool.
// Returns null (and frees the object) when init returns false.
template <typename T, typename... Args>
T* makeAutoreleased(Args&&... args) {
    RefPtr<T> object = RefPtr<T>::adopt(new T());
    if (!object->init(std::forward<Args>(args)...)) {
        return nullptr;
    }
    return object.autorelease();
}

// Keeps object alive to the end of the frame, whatever lets go of it meanwhile: how a screen keeps
// a node it removes from inside a call that node's subtree is still making, and how an object takes
// itself out of everything that holds it from inside its own action. Null: nothing to keep.
inline void keepUntilFrameEnd(Ref* object) {
    if (object) {
        object->retain();
        object->autorelease();
    }
}

}  // namespace ke
