// Single objects on the host's heap (GS::MemoryManager), for the nodes and items of the scan.
#pragma once

#include "GS/Memory.hpp"

#include <new>
#include <utility>

template <class T, class... A> T* HostNew(A&&... args) {
    void* memory = GS::MemoryManager::Allocate(sizeof(T));
    if (memory == nullptr)
        throw std::bad_alloc();
    try {
        return new (memory) T(std::forward<A>(args)...);
    } catch (...) {
        GS::MemoryManager::Free(memory);
        throw;
    }
}

template <class T> void HostDelete(T* object) {
    if (object == nullptr)
        return;
    object->~T();
    GS::MemoryManager::Free(object);
}
