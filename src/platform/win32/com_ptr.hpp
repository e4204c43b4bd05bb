#pragma once
// One owner per COM pointer, released when the owner goes (never a bare
// Release()), and one owner per string the browser hands out.
#include <objbase.h>

#include <memory>
#include <string>
#include <utility>

namespace quillpad::platform::win32 {

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(const ComPtr& other) : p_(other.p_) {
        if (p_) p_->AddRef();
    }
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    ~ComPtr() { reset(); }

    // Takes over the reference the caller holds (a new object's first one).
    static ComPtr adopt(T* p) {
        ComPtr owner;
        owner.p_ = p;
        return owner;
    }
    // Takes a reference of its own (a pointer lent for the length of a call).
    static ComPtr share(T* p) {
        if (p) p->AddRef();
        return adopt(p);
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // For an out-parameter; drops what was held first.
    T** put() {
        reset();
        return &p_;
    }
    void reset() {
        if (p_) std::exchange(p_, nullptr)->Release();
    }

    // The same object under another interface; empty when it has none.
    template <class U>
    ComPtr<U> as(const IID& iid) const {
        ComPtr<U> other;
        if (p_) p_->QueryInterface(iid, reinterpret_cast<void**>(other.put()));
        return other;
    }

private:
    T* p_ = nullptr;
};

struct CoTaskMemFreer {
    void operator()(wchar_t* p) const { CoTaskMemFree(p); }
};

// A string the browser allocated with CoTaskMemAlloc.
class CoString {
public:
    wchar_t** put() {
        text_.reset();
        return &raw_;
    }
    // Takes over what put() received.
    std::wstring text() {
        if (raw_) text_.reset(std::exchange(raw_, nullptr));
        return text_ ? std::wstring(text_.get()) : std::wstring();
    }
    ~CoString() {
        if (raw_) CoTaskMemFree(raw_);
    }

private:
    wchar_t* raw_ = nullptr;
    std::unique_ptr<wchar_t, CoTaskMemFreer> text_;
};

}  // namespace quillpad::platform::win32
