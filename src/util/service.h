#pragma once

// A process-wide slot for one replaceable service (clock, host names, shell open, dialogs ...).
// The program installs its implementations at start; tests put their own in place for the
// length of a scope with ScopedService. Without an installed one, T::fallback() serves.
namespace tovik {

template <class T>
class Service {
public:
    static T& get() { return slot() ? *slot() : T::fallback(); }
    static bool installed() { return slot() != nullptr; }

    // Returns the previously installed service so that the caller can put it back.
    static T* install(T* service) {
        T* previous = slot();
        slot() = service;
        return previous;
    }

private:
    static T*& slot() {
        static T* installed = nullptr;
        return installed;
    }
};

template <class T>
class [[nodiscard]] ScopedService {
public:
    explicit ScopedService(T& service)
        : m_previous(Service<T>::install(&service)) {}
    ~ScopedService() { Service<T>::install(m_previous); }
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

private:
    T* m_previous;
};

} // namespace tovik
