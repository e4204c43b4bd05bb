#pragma once
// The host's side of the WebView2 callbacks for test programs: a handler
// object for any one-method callback interface, made from a lambda.
#include <windows.h>

#include <functional>
#include <utility>

#include "WebView2.h"

namespace quillpad::testing {

template <class Interface, class Method>
struct HandlerOf;

template <class Interface, class... Args>
struct HandlerOf<Interface, HRESULT (Interface::*)(Args...)> {
    class Impl final : public Interface {
    public:
        explicit Impl(std::function<HRESULT(Args...)> body) : body_(std::move(body)) {}
        HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return body_(args...); }
        ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
        ULONG STDMETHODCALLTYPE Release() override {
            const ULONG left = --refs_;
            if (!left) delete this;
            return left;
        }
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
            *out = iid == IID_IUnknown ? this : nullptr;
            if (*out) AddRef();
            return *out ? S_OK : E_NOINTERFACE;
        }

    private:
        std::function<HRESULT(Args...)> body_;
        ULONG refs_ = 1;
    };
};

// The new handler with its one reference, which the caller releases once
// it has passed the handler on.
template <class Interface, class Body>
Interface* make_handler(Body body) {
    using Impl = typename HandlerOf<Interface, decltype(&Interface::Invoke)>::Impl;
    return new Impl(std::move(body));
}

}  // namespace quillpad::testing
