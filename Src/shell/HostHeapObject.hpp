// An object of a command that lives on the host's heap (GS::MemoryManager) for the command's
// duration: the settings and link objects carry 64 MiB buffers and never go on the stack.
#pragma once

#include "GS/Memory.hpp"

#include <new>
#include <utility>

template <class T> class HostHeapObject {
public:
    template <class... A> explicit HostHeapObject(A&&... args) {
        void* memory = GS::MemoryManager::Allocate(sizeof(T));
        if (memory == nullptr)
            throw std::bad_alloc();
        try {
            object_ = new (memory) T(std::forward<A>(args)...);
        } catch (...) {
            GS::MemoryManager::Free(memory);
            throw;
        }
    }
    ~HostHeapObject() {
        object_->~T();
        GS::MemoryManager::Free(object_);
    }
    HostHeapObject(const HostHeapObject&) = delete;
    HostHeapObject& operator=(const HostHeapObject&) = delete;

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }

private:
    T* object_ = nullptr;
};
