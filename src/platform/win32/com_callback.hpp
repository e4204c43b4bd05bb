#pragma once
// A COM handler object around a function: the browser's completion and event
// handlers without WRL (mingw has none). Reference counted on its own; the
// first reference belongs to the ComPtr that make() returns.
#include <objbase.h>

#include <atomic>
#include <functional>
#include <utility>

#include "logging/best_effort.hpp"
#include "platform/win32/com_ptr.hpp"

namespace quillpad::platform::win32 {

template <class Interface, class... Args>
class Callback final : public Interface {
public:
    using Function = std::function<void(Args...)>;

    static ComPtr<Interface> make(const IID& iid, Function function) {
        return ComPtr<Interface>::adopt(new Callback(iid, std::move(function)));
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, iid_)) {
            *out = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    // Nothing may be thrown back into the browser.
    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
        logging::best_effort("shell", "web view callback", [&] { function_(args...); });
        return S_OK;
    }

private:
    Callback(const IID& iid, Function function) : iid_(iid), function_(std::move(function)) {}

    const IID& iid_;
    Function function_;
    std::atomic<ULONG> references_{1};
};

}  // namespace quillpad::platform::win32
