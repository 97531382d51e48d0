#pragma once
// The size and place of a change action, as the picture-like kinds (pictures, videos,
// immersive pictures) compare them: Height, Left, Top and Width in that order. Each that
// differs is logged with its old value and marks SizePositionChange; the old place goes to
// OriginalLeft / OriginalTop. The size is taken at once; the place comes back as the
// distance to move, which the caller moves by once the rest of the change is compared.
namespace sx {

class HostedControl;
class LessonObject;

struct PlaceDistance {
    float left = 0;
    float top = 0;
    bool Moved() const { return left != 0 || top != 0; }
};

struct SizeChangeRules {
    bool releaseFreeze = true; // a screen freeze is lifted before a size or place changes
    bool wholeTwips = false;   // the distance is rounded to whole twips
};

PlaceDistance ChangeSizeByDistance(LessonObject& object, HostedControl& mine, const HostedControl& theirs,
                                   SizeChangeRules rules);

} // namespace sx
