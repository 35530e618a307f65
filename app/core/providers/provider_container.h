#pragma once

namespace zorvi {

// Owns every shared service and piece of state of the application.
class ProviderContainer {
public:
    ProviderContainer() = default;
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;
};

}  // namespace zorvi
