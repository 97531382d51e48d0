#pragma once
// The computer's master volume, as a replaceable service. The real one is ALSA's simple
// mixer: the "Master" element of the "default" card. Tests give a mixer with a known range.
#include <memory>

namespace sx {

// One opened mixer: the master volume control and its range.
class VolumeMixer {
public:
    virtual ~VolumeMixer() = default;
    virtual long minimum() const = 0;
    virtual long maximum() const = 0;
    // Sets the master volume; false when the mixer refused (the volume stays as it was).
    virtual bool setVolume(long value) = 0;
};

class MixerDevices {
public:
    virtual ~MixerDevices() = default;
    // The master volume control of the first mixer; null when there is no mixer or it has
    // no master volume.
    virtual std::unique_ptr<VolumeMixer> openFirst() = 0;
};

// ALSA's simple mixer on the default card.
class AlsaMixers : public MixerDevices {
public:
    std::unique_ptr<VolumeMixer> openFirst() override;
};

namespace Services {
MixerDevices& mixers();
// Takes ownership and returns the previous service.
std::unique_ptr<MixerDevices> setMixers(std::unique_ptr<MixerDevices> mixers);
} // namespace Services

} // namespace sx
