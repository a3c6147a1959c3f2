#pragma once
// Properties that animation tracks can drive on components of any layer, without the
// animation layer knowing the component types.
#include <string>

#include "engine/core/Math.h"

namespace engine {

class ColorTarget {
public:
    virtual ~ColorTarget() = default;
    virtual Color GetColor() const = 0;
    virtual void SetColor(Color c) = 0;
};

class SpriteTarget {
public:
    virtual ~SpriteTarget() = default;
    virtual void SetSpriteName(const std::string& name) = 0;
};

class FillTarget {
public:
    virtual ~FillTarget() = default;
    virtual float GetFillAmount() const = 0;
    virtual void SetFillAmount(float amount) = 0;
};

}  // namespace engine
