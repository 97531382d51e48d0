/*
 * Opens the ALSA simple-mixer element "Master" on the "default" card and wraps it in AlsaMaster.
 * AlsaMaster owns the mixer handle and closes it on destruction, and the element pointer is valid
 * only while that handle is open. The MixerDevices service sits in a function-local static slot,
 * which setMixers swaps while returning the previous service.
 */
#include "platform/Mixer.h"

#include <alsa/asoundlib.h>

namespace sx {

namespace {

class AlsaMaster : public VolumeMixer {
public:
    AlsaMaster(snd_mixer_t* handle, snd_mixer_elem_t* master, long min, long max)
        : handle_(handle), master_(master), min_(min), max_(max) {}
    // Closing the handle also releases the element behind master_, so master_ is not used after
    // this.
    ~AlsaMaster() override { snd_mixer_close(handle_); }
    long minimum() const override { return min_; }
    long maximum() const override { return max_; }
    bool setVolume(long value) override
    {
        // Every channel gets the same value; ALSA answers 0 on success and a negative error code
        // otherwise.
        return snd_mixer_selem_set_playback_volume_all(master_, value) == 0;
    }

private:
    snd_mixer_t* handle_;
    snd_mixer_elem_t* master_;
    long min_;
    long max_;
};

// ALSA writes its own complaints (no card, no such control) to standard error; a computer
// without a mixer is an ordinary case here, answered by the null result.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

std::unique_ptr<MixerDevices>& Slot()
{
    static std::unique_ptr<MixerDevices> mixers = std::make_unique<AlsaMixers>();
    return mixers;
}

} // namespace

std::unique_ptr<VolumeMixer> AlsaMixers::openFirst()
{
    // The handler applies to the whole process and is installed again on each call.
    snd_lib_error_set_handler(Quiet);
    snd_mixer_t* handle = nullptr;
    if (snd_mixer_open(&handle, 0) != 0)
        return nullptr;
    snd_mixer_selem_id_t* id = nullptr;
    // The id lives on this function's stack and needs no freeing.
    snd_mixer_selem_id_alloca(&id);
    snd_mixer_selem_id_set_index(id, 0);
    snd_mixer_selem_id_set_name(id, "Master");
    snd_mixer_elem_t* master = nullptr;
    long min = 0;
    long max = 0;
    // The steps short-circuit, so when attach fails, registration and loading are skipped and
    // master stays null.
    if (snd_mixer_attach(handle, "default") == 0 && snd_mixer_selem_register(handle, nullptr, nullptr) == 0 &&
        snd_mixer_load(handle) == 0)
        master = snd_mixer_find_selem(handle, id);
    // A range whose max is not above min leaves nothing to set, so it counts as no mixer; every
    // failure closes the handle before returning null.
    if (!master || !snd_mixer_selem_has_playback_volume(master) ||
        snd_mixer_selem_get_playback_volume_range(master, &min, &max) != 0 || max <= min) {
        snd_mixer_close(handle);
        return nullptr;
    }
    return std::make_unique<AlsaMaster>(handle, master, min, max);
}

namespace Services {

MixerDevices& mixers() { return *Slot(); }

std::unique_ptr<MixerDevices> setMixers(std::unique_ptr<MixerDevices> mixers)
{
    std::unique_ptr<MixerDevices> previous = std::move(Slot());
    // A null argument puts a fresh AlsaMixers back.
    Slot() = mixers ? std::move(mixers) : std::make_unique<AlsaMixers>();
    return previous;
}

} // namespace Services

} // namespace sx
