#pragma once
// The one installed implementation of an interface that a part of the player reaches
// through an accessor. Until the wiring installs another, and again after it installs
// null, the interface's own null implementation answers.
#include <memory>
#include <utility>

namespace sx {

template <class Interface>
class Installed {
public:
    Interface& get() { return *impl_; }
    void install(std::unique_ptr<Interface> impl)
    {
        impl_ = impl ? std::move(impl) : std::make_unique<Interface>();
    }

private:
    std::unique_ptr<Interface> impl_ = std::make_unique<Interface>();
};

} // namespace sx
