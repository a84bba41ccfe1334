// Reference counting and handles.
//
// Every body behind a public handle derives from qv::RefCounted; handles derive
// from qv::RefersTo<T> and hold exactly one reference. Taking and releasing
// references cannot fail and reports nothing. Counts are atomic, so handles
// sharing one body may be copied and destroyed on different threads; the body
// itself is not synchronised.
#pragma once

#include <atomic>
#include <cstdint>

namespace qv {

// The two operations a handle calls on its body, in this slot order.
class IRefCounted {
public:
    virtual void incRef() = 0;
    virtual void decRef() = 0;

protected:
    ~IRefCounted() = default;
};

// Base of every body: a 32-bit count that starts at 0. decRef() deletes the
// body through its virtual destructor when the last reference goes.
class RefCounted : public IRefCounted {
public:
    RefCounted() noexcept = default;
    RefCounted(RefCounted const&) = delete;
    RefCounted& operator=(RefCounted const&) = delete;

    void incRef() override;
    void decRef() override;
    virtual ~RefCounted();

private:
    std::atomic<std::int32_t> m_count{0};
};

// Handle base: one pointer to a counted body, a reference taken on copy and
// released on destruction. Copies share the body.
template <class T>
class RefersTo {
public:
    explicit RefersTo(T* b = nullptr) noexcept : body(b) {
        if (body) body->incRef();
    }
    RefersTo(RefersTo const& other) noexcept : body(other.body) {
        if (body) body->incRef();
    }
    // The new reference is taken before the old one is released, so
    // self-assignment never destroys the body.
    RefersTo& operator=(RefersTo const& other) noexcept {
        T* old = body;
        if (other.body) other.body->incRef();
        body = other.body;
        if (old) old->decRef();
        return *this;
    }
    virtual ~RefersTo() {
        if (body) body->decRef();
    }

protected:
    T* body;
};

} // namespace qv
