#pragma once
// The kinds shown through a hosted control element (every visual kind but the hot spot,
// which keeps a rectangle of its own): their position and size are the control's, in
// twips. Reading rounds the control's value to the nearest whole twip (half to even);
// writing sets it.
#include "objects/LessonObject.h"

namespace sx {

class ControlledObject : public LessonObject {
public:
    int32_t oTop() const override;
    void oTop(int32_t pTop) override;
    int32_t oLeft() const override;
    void oLeft(int32_t pLeft) override;
    int32_t oHeight() const override;
    void oHeight(int32_t pHeight) override;
    int32_t oWidth() const override;
    void oWidth(int32_t pWidth) override;

protected:
    // What a kind does when its control refuses a size. A refused width never stops the
    // caller: it is logged as "<ClassName>.Property Let oWidth" when logWidthFailure is
    // set and ignored otherwise. A refused height is ignored when ignoreHeightFailure is
    // set and goes to the caller otherwise.
    struct SizeFailures {
        bool logWidthFailure = false;
        bool ignoreHeightFailure = false;
    };
    explicit ControlledObject(int16_t kind);
    ControlledObject(int16_t kind, SizeFailures failures);

private:
    SizeFailures failures_;
};

} // namespace sx
